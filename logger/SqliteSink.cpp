// SPDX-License-Identifier: GPL-3.0-or-later
// Readings into the table "readings" of an SQLite database, in WAL mode and batched commits.
#include "SqliteSink.h"

#include "ReadingTable.h"

#include <QFile>
#include <sqlite3.h>
#include <unistd.h>

SqliteSink::SqliteSink()
{
    m_time.reserve(32);
}

SqliteSink::~SqliteSink()
{
    closeDatabase();
}

void SqliteSink::closeDatabase()
{
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool SqliteSink::fail(const char *what)
{
    m_error = QStringLiteral("cannot %1 database '%2': %3")
                  .arg(QLatin1String(what), m_fileName,
                       QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory"));
    return false;
}

bool SqliteSink::exec(const char *sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteSink::open(const QString &fileName)
{
    m_fileName = fileName;
    const QByteArray path = QFile::encodeName(fileName);
    m_created = ::access(path.constData(), F_OK) != 0;
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return fail("open");
    sqlite3_busy_timeout(m_db, 5000);
    // NORMAL in WAL mode: a commit survives a killed process; the sync also survives power loss.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") || !exec(ReadingTable::schema))
        return fail("open");
    if (sqlite3_prepare_v2(m_db, ReadingTable::insert, -1, &m_insert, nullptr) != SQLITE_OK)
        return fail("open");
    return true;
}

bool SqliteSink::write(const Reading &reading)
{
    if (m_pending == 0 && !exec("BEGIN"))
        return fail("write to");
    ReadingTable::bind(m_insert, reading, QByteArray(), &m_time);
    const int stepped = sqlite3_step(m_insert);
    // Every parameter is bound again for the next row, so the old bindings need no clearing.
    sqlite3_reset(m_insert);
    if (stepped != SQLITE_DONE)
        return fail("write to");
    m_wroteReading = true;
    if (++m_pending >= BatchSize)
        return commit();
    return true;
}

bool SqliteSink::commit()
{
    if (m_pending == 0)
        return true;
    m_pending = 0;
    return exec("COMMIT") || fail("write to");
}

bool SqliteSink::sync()
{
    if (!m_db)
        return true;
    if (!commit())
        return false;
    // Copies the log into the database, syncing both; another reader may hold it back.
    const int result =
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return result == SQLITE_OK || result == SQLITE_BUSY || fail("sync");
}

bool SqliteSink::finish()
{
    bool done = sync();
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    if (m_db && sqlite3_close(m_db) != SQLITE_OK) {
        done = done && fail("close");
        sqlite3_close_v2(m_db);
    }
    m_db = nullptr;
    return done;
}

void SqliteSink::discard()
{
    closeDatabase();
    if (m_created && !m_wroteReading) {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(m_fileName + QLatin1String(suffix));
    }
}
