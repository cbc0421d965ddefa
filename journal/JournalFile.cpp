// SPDX-License-Identifier: GPL-3.0-or-later
// One journal on disk as the next start finds it: how it ended, when it began, what it holds.
#include "JournalFile.h"

#include "RunInfo.h"

#include <QFile>
#include <sqlite3.h>

namespace {

// Read-write: a journal left by a killed window has its last rows in the WAL, which the first
// connection folds back in.
sqlite3 *openJournal(const QString &fileName)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

} // namespace

namespace JournalFile {

Status status(const QString &fileName)
{
    // Asked of every journal at start and by Import's list: each part of the query takes a
    // step of the index, not a pass over the readings. A journal only ever gains rows, so its
    // first and last id count them.
    Status status;
    sqlite3 *db = openJournal(fileName);
    if (!db)
        return status;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT min(ended_cleanly), min(started_ms), "
                           "coalesce((SELECT max(id) FROM readings) - "
                           "(SELECT min(id) FROM readings) + 1, 0), "
                           "(SELECT max(time_ms) FROM readings), "
                           "(SELECT function FROM readings ORDER BY id LIMIT 1) FROM runs",
                           -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL) {
        status.readable = true;
        status.endedCleanly = sqlite3_column_int(statement, 0) != 0;
        status.started = QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(statement, 1));
        status.readings = sqlite3_column_int64(statement, 2);
        if (sqlite3_column_type(statement, 3) != SQLITE_NULL)
            status.ended = QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(statement, 3));
        status.function =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 4)),
                              sqlite3_column_bytes(statement, 4));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return status;
}

bool held(const QString &fileName)
{
    sqlite3 *db = openJournal(fileName);
    if (!db)
        return false;
    // The writer keeps its journal locked exclusively from its first write to its end.
    const int step =
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return step == SQLITE_BUSY || step == SQLITE_LOCKED;
}

bool markEndedCleanly(const QString &fileName)
{
    sqlite3 *db = openJournal(fileName);
    if (!db)
        return false;
    bool marked = true;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT run_id FROM runs", -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        RunInfo run;
        run.id = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                            sqlite3_column_bytes(statement, 0));
        marked = run.markEndedCleanly(db) && marked;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return marked;
}

} // namespace JournalFile
