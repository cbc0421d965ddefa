// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite table "readings": its schema, and a reading bound into its insert statement.
#pragma once

#include <QByteArray>

struct Reading;
struct sqlite3_stmt;

namespace ReadingTable {

// Creates the tables "readings" and "runs" (one row a run of the logger or a recording of the
// window, which the readings name by run_id) and the index when missing.
extern const char schema[];
// The insert statement that bind() fills.
extern const char insert[];

// A column as the schema above declares it, for stores that build the same tables in another
// database (PostgreSQL). Flags are Integer 0 or 1.
struct Column
{
    enum Kind { Text, Integer, Real };
    const char *name;
    Kind kind;
    bool notNull;
};
// The columns of "readings" after its id, in the order of the insert (run_id last).
extern const Column readingColumns[17];
// The columns of "runs", in the order of the schema.
extern const Column runColumns[9];

// Binds every column of the reading to the prepared insert. The texts are bound without a
// copy, so the reading, runId and timeBuffer must outlive the step; timeBuffer is reused.
// An empty runId is bound as NULL.
void bind(sqlite3_stmt *insert, const Reading &reading, const QByteArray &runId,
          QByteArray *timeBuffer);

} // namespace ReadingTable
