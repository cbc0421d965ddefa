// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite table "readings": its schema, and a reading bound into its insert statement.
#pragma once

#include <QByteArray>

struct Reading;
struct sqlite3_stmt;

namespace ReadingTable {

// Creates the table and its index when missing.
extern const char schema[];
// The insert statement that bind() fills.
extern const char insert[];

// Binds every column of the reading to the prepared insert. The texts are bound without a
// copy, so the reading and timeBuffer must outlive the step; timeBuffer is reused.
void bind(sqlite3_stmt *insert, const Reading &reading, QByteArray *timeBuffer);

} // namespace ReadingTable
