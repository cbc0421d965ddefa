// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite table "readings": its schema, and a reading bound into its insert statement.
#include "ReadingTable.h"

#include "Reading.h"
#include "ReadingFormat.h"

#include <QString>
#include <cmath>
#include <sqlite3.h>

namespace {

// Keeps the SQL of the tables, the insert, the same columns as data, and the code that fills the
// insert from a reading. The order of columns in insert, readingColumns and the parameter numbers
// in bind() must agree, so a new column changes all of them and the schema. bind() only binds;
// preparing, stepping and resetting are the caller's. Texts go in as UTF-16 by pointer with their
// length in bytes, so "125.3" is passed as 10.
void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    // The reading outlives the step that reads the text.
    sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * sizeof(QChar)),
                        SQLITE_STATIC);
}

} // namespace

namespace ReadingTable {

// Several statements in one string: sqlite3_prepare_v2 compiles only the first, so it has to be
// run with sqlite3_exec or a loop. IF NOT EXISTS leaves a table already there as it is, so a
// column changed here does not reach an older database. "readings" may refer to "runs" before that
// is created, since SQLite looks the parent table up only when rows change.
const char schema[] = "CREATE TABLE IF NOT EXISTS readings ("
                      "id INTEGER PRIMARY KEY,"
                      "time TEXT NOT NULL,"
                      "time_ms INTEGER NOT NULL,"
                      "function TEXT NOT NULL,"
                      "range TEXT NOT NULL,"
                      "value REAL,"
                      "base_unit TEXT NOT NULL,"
                      "text TEXT NOT NULL,"
                      "unit TEXT NOT NULL,"
                      "hold INTEGER NOT NULL,"
                      "relative INTEGER NOT NULL,"
                      "manual_range INTEGER NOT NULL,"
                      "low_battery INTEGER NOT NULL,"
                      "overload INTEGER NOT NULL,"
                      "coupling TEXT NOT NULL,"
                      "bottom TEXT NOT NULL,"
                      "bottom_alt TEXT NOT NULL,"
                      "run_id TEXT REFERENCES runs(run_id));"
                      "CREATE INDEX IF NOT EXISTS readings_time ON readings(time_ms);"
                      "CREATE TABLE IF NOT EXISTS runs ("
                      "run_id TEXT PRIMARY KEY,"
                      "program TEXT NOT NULL,"
                      "version TEXT NOT NULL,"
                      "model TEXT NOT NULL,"
                      "device TEXT NOT NULL,"
                      "simulated INTEGER NOT NULL,"
                      "started TEXT NOT NULL,"
                      "started_ms INTEGER NOT NULL,"
                      "ended_cleanly INTEGER NOT NULL DEFAULT 0);";

// The id is not named, so SQLite assigns it. The placeholders count from 1 in the order of the
// names: base_unit is sixth, hence parameter 6 in bind().
const char insert[] =
    "INSERT INTO readings (time, time_ms, function, range, value, base_unit, text, unit, hold, "
    "relative, manual_range, low_battery, overload, coupling, bottom, bottom_alt, run_id) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Only value and run_id may be null, the two that bind() can bind as NULL.
const Column readingColumns[17] = {{"time", Column::Text, true},
                                   {"time_ms", Column::Integer, true},
                                   {"function", Column::Text, true},
                                   {"range", Column::Text, true},
                                   {"value", Column::Real, false},
                                   {"base_unit", Column::Text, true},
                                   {"text", Column::Text, true},
                                   {"unit", Column::Text, true},
                                   {"hold", Column::Integer, true},
                                   {"relative", Column::Integer, true},
                                   {"manual_range", Column::Integer, true},
                                   {"low_battery", Column::Integer, true},
                                   {"overload", Column::Integer, true},
                                   {"coupling", Column::Text, true},
                                   {"bottom", Column::Text, true},
                                   {"bottom_alt", Column::Text, true},
                                   {"run_id", Column::Text, false}};

// run_id is marked not null although the schema says only PRIMARY KEY. The default of
// ended_cleanly is not carried here.
const Column runColumns[9] = {
    {"run_id", Column::Text, true},          {"program", Column::Text, true},
    {"version", Column::Text, true},         {"model", Column::Text, true},
    {"device", Column::Text, true},          {"simulated", Column::Integer, true},
    {"started", Column::Text, true},         {"started_ms", Column::Integer, true},
    {"ended_cleanly", Column::Integer, true}};

// Sets all 17 parameters on each call, so a reused statement keeps nothing of the row before.
// SQLite refuses to bind to a statement that has been stepped and not reset.
void bind(sqlite3_stmt *statement, const Reading &reading, const QByteArray &runId,
          QByteArray *timeBuffer)
{
    // clear() would give the reserved buffer back.
    timeBuffer->resize(0);
    ReadingFormat::appendIsoTime(timeBuffer, reading.msecsSinceEpoch, reading.utcOffsetSeconds);
    // The pointer is taken after the time is written, as appending may move the buffer. From here
    // on the buffer must stay unchanged until the step is done.
    sqlite3_bind_text(statement, 1, timeBuffer->constData(), timeBuffer->size(), SQLITE_STATIC);
    sqlite3_bind_int64(statement, 2, reading.msecsSinceEpoch);
    bindText(statement, 3, reading.function);
    bindText(statement, 4, reading.range);
    // Both NaN and infinity become NULL; the text column still gets valueText.
    if (std::isfinite(reading.value))
        sqlite3_bind_double(statement, 5, reading.value);
    else
        sqlite3_bind_null(statement, 5);
    bindText(statement, 6, reading.baseUnit);
    bindText(statement, 7, reading.valueText);
    bindText(statement, 8, reading.unit);
    // The flags take parameters 9 (hold) to 13 (overload), in the order of the list; coupling
    // follows at the fixed 14.
    int index = 9;
    for (bool flag : {reading.hold, reading.relative, reading.manualRange, reading.lowBattery,
                      reading.overload})
        sqlite3_bind_int(statement, index++, flag ? 1 : 0);
    bindText(statement, 14, reading.coupling);
    bindText(statement, 15, reading.bottomFlag);
    bindText(statement, 16, reading.bottomFlagAlt);
    // An empty string would count as a reference to a run with that id; NULL refers to none.
    if (runId.isEmpty())
        sqlite3_bind_null(statement, 17);
    else
        sqlite3_bind_text(statement, 17, runId.constData(), runId.size(), SQLITE_STATIC);
}

} // namespace ReadingTable
