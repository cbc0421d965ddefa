// SPDX-License-Identifier: GPL-3.0-or-later
// Readings into the table "readings" of an SQLite database, in WAL mode and batched commits.
#pragma once

#include "ReadingSink.h"
#include "RunInfo.h"

#include <QByteArray>
#include <QSet>

struct sqlite3;
struct sqlite3_stmt;

class SqliteSink : public ReadingSink
{
public:
    // A transaction is committed at this many readings, or at the next sync if sooner.
    static constexpr int BatchSize = 1000;

    SqliteSink();
    ~SqliteSink() override;
    SqliteSink(const SqliteSink &) = delete;
    SqliteSink &operator=(const SqliteSink &) = delete;

    // Creates the database, its tables and index when missing, and the run's row in "runs",
    // whose id every reading carries. A database that holds something is continued only with
    // the same tables "readings" and "runs"; otherwise it is left untouched. overwrite
    // removes the database first, unless it holds tables of another program.
    bool open(const QString &fileName, const RunInfo &run, bool overwrite = false);
    bool write(const Reading &reading) override;
    // Each run's row is added with its first reading, unless the database has it already.
    bool writeOf(const RunInfo &run, qint64 seq, const Reading &reading) override;
    bool sync() override;
    bool finish() override;
    void discard() override;
    // The run's row is marked as ended cleanly at finish().
    void setEndedCleanly() { m_endedCleanly = true; }

private:
    bool checkContinuable();
    bool insert(const RunInfo &run, const Reading &reading);
    bool ourTablesOnly();
    bool exec(const char *sql);
    bool commit();
    bool fail(const char *what);
    void closeDatabase();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    QString m_fileName;
    bool m_created = false;
    bool m_wroteReading = false;
    bool m_endedCleanly = false;
    int m_pending = 0; // readings in the open transaction
    RunInfo m_run;
    QSet<QByteArray> m_storedRuns; // of writeOf()
    QByteArray m_time;             // reused, so a reading costs no allocation of its own
};
