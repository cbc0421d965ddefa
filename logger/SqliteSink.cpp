// SPDX-License-Identifier: GPL-3.0-or-later
// Readings into the table "readings" of an SQLite database, in WAL mode and batched commits.
#include "SqliteSink.h"

#include "ReadingTable.h"

#include <QFile>
#include <QStringList>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The tables as name and SQL, in pairs, ordered by name.
bool listTables(sqlite3 *db, QStringList *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                           "ORDER BY name",
                           -1, &statement, nullptr) != SQLITE_OK)
        return false;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        sql->append(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
        sql->append(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))));
    }
    sqlite3_finalize(statement);
    return stepped == SQLITE_DONE;
}

// The tables as this program creates them, from its own schema.
bool ownTables(QStringList *sql)
{
    sqlite3 *memory = nullptr;
    const bool made =
        sqlite3_open(":memory:", &memory) == SQLITE_OK &&
        sqlite3_exec(memory, ReadingTable::schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
        listTables(memory, sql);
    sqlite3_close(memory);
    return made;
}

// The tables of found that ours does not hold, by name in quotes; SQLite's own aside.
QStringList foreignTables(const QStringList &found, const QStringList &ours)
{
    QStringList others;
    for (int i = 0; i < found.size(); i += 2) {
        const QString &name = found.at(i);
        if (ours.indexOf(name) % 2 != 0 && !name.startsWith(QLatin1String("sqlite_")))
            others.append(QStringLiteral("\"%1\"").arg(name));
    }
    return others;
}

} // namespace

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

bool SqliteSink::open(const QString &fileName, const RunInfo &run, bool overwrite)
{
    m_fileName = fileName;
    m_run = run;
    const QByteArray path = QFile::encodeName(fileName);
    if (overwrite) {
        // Only a database of this program's own tables is taken afresh; the tables of another
        // program are never dropped.
        if (!ourTablesOnly())
            return false;
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(fileName + QLatin1String(suffix));
    }
    m_created = ::access(path.constData(), F_OK) != 0;
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return fail("open");
    sqlite3_busy_timeout(m_db, 5000);
    // Checked before anything is written: a database of another kind is not switched to WAL.
    if (!checkContinuable())
        return false;
    // NORMAL in WAL mode: a commit survives a killed process; the sync also survives power loss.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") ||
        !exec(ReadingTable::schema))
        return fail("open");
    if (sqlite3_prepare_v2(m_db, ReadingTable::insert, -1, &m_insert, nullptr) != SQLITE_OK)
        return fail("open");
    return true;
}

bool SqliteSink::ourTablesOnly()
{
    sqlite3 *db = nullptr;
    QStringList found;
    // A file that is missing or not a database holds no table of anyone's.
    const bool listed = sqlite3_open_v2(QFile::encodeName(m_fileName).constData(), &db,
                                        SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                        listTables(db, &found);
    sqlite3_close(db);
    QStringList ours;
    if (!ownTables(&ours))
        return fail("open");
    const QStringList others = listed ? foreignTables(found, ours) : QStringList();
    if (others.isEmpty())
        return true;
    m_error = QStringLiteral("cannot overwrite database '%1': it holds tables of another program "
                             "(%2); choose another file")
                  .arg(m_fileName, others.join(QStringLiteral(", ")));
    return false;
}

bool SqliteSink::checkContinuable()
{
    QStringList found;
    if (!listTables(m_db, &found)) {
        m_error = QStringLiteral("cannot append to database '%1': %2 (--overwrite starts it "
                                 "afresh)")
                      .arg(m_fileName, QString::fromUtf8(sqlite3_errmsg(m_db)));
        return false;
    }
    if (found.isEmpty())
        return true;
    QStringList ours;
    if (!ownTables(&ours))
        return fail("open");
    // Tables of its own beside them are the owner's business; these two must be the same.
    for (int i = 0; i + 1 < ours.size(); i += 2) {
        const int at = found.indexOf(ours.at(i));
        if (at < 0 || at % 2 != 0 || found.value(at + 1) != ours.at(i + 1)) {
            // --overwrite would be offered only where it drops nothing but this program's own.
            const QStringList others = foreignTables(found, ours);
            m_error =
                QStringLiteral("cannot append to database '%1': its table \"%2\" is %3%4")
                    .arg(m_fileName, ours.at(i),
                         at < 0 ? QStringLiteral("missing") : QStringLiteral("not this program's"),
                         others.isEmpty()
                             ? QStringLiteral(" (--overwrite starts it afresh)")
                             : QStringLiteral("; it holds tables of another program (%1): "
                                              "choose another file")
                                   .arg(others.join(QStringLiteral(", "))));
            return false;
        }
    }
    return true;
}

bool SqliteSink::write(const Reading &reading)
{
    if (m_pending == 0 && !exec("BEGIN"))
        return fail("write to");
    // The run's row comes with its first reading, so that a run that logs nothing adds nothing.
    if (!m_wroteReading && !m_run.insertInto(m_db))
        return fail("write to");
    return insert(m_run, reading);
}

bool SqliteSink::writeOf(const RunInfo &run, qint64, const Reading &reading)
{
    if (m_pending == 0 && !exec("BEGIN"))
        return fail("write to");
    // A collector that starts again appends to its database, which may hold the run already.
    if (!m_storedRuns.contains(run.id)) {
        if (!run.insertInto(m_db, true))
            return fail("write to");
        m_storedRuns.insert(run.id);
    }
    return insert(run, reading);
}

bool SqliteSink::insert(const RunInfo &run, const Reading &reading)
{
    ReadingTable::bind(m_insert, reading, run.id, &m_time);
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
    const int pending = m_pending;
    m_pending = 0;
    if (!exec("COMMIT"))
        return fail("write to");
    m_committed += pending;
    return true;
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
    if (done && m_db && m_endedCleanly && m_wroteReading && !m_run.markEndedCleanly(m_db))
        done = fail("write to");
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
