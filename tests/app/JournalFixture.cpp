// SPDX-License-Identifier: GPL-3.0-or-later
// Journals for the window tests: the test's own journal folder, journals as a killed window
// leaves them, and what a journal holds.
#include "JournalFixture.h"

#include "JournalFolder.h"
#include "ReadingTable.h"
#include "RecordingTable.h"
#include "RunInfo.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

void clearJournals()
{
    // The folder itself goes too, not only its contents, so writeInterruptedJournal makes the path
    // again before it opens a file there.
    QDir(JournalFolder::path()).removeRecursively();
}

QStringList journalFiles()
{
    return JournalFolder::journals(JournalFolder::path());
}

// Each step runs only while ok holds, so the first failure skips the rest, yet the statements are
// still finalized and the connection closed. With no readings the journal still gets its tables
// and its recording row.
bool writeInterruptedJournal(const QString &fileName, int functionCode,
                             const QVector<Reading> &readings)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(fileName).constData(), &db) != SQLITE_OK)
        return false;
    const RunInfo run = RunInfo::begin(QStringLiteral("DV215340"), QStringLiteral("1.03"),
                                       QStringLiteral("DV215340"), QStringLiteral("test"), false);
    bool ok = sqlite3_exec(db, ReadingTable::schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, RecordingTable::schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
              run.insertInto(db);
    sqlite3_stmt *statement = nullptr;
    ok = ok && sqlite3_prepare_v2(db, RecordingTable::insert, -1, &statement, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(statement, 1, run.id.constData(), run.id.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 2, functionCode);
        ok = sqlite3_step(statement) == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    // If the next prepare is skipped, the second finalize then gets null, which SQLite ignores,
    // instead of a statement already freed.
    statement = nullptr;
    // One transaction: a long journal is written in a blink.
    ok = ok && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, ReadingTable::insert, -1, &statement, nullptr) == SQLITE_OK;
    QByteArray timeBuffer;
    for (const Reading &reading : readings) {
        if (!ok)
            break;
        ReadingTable::bind(statement, reading, run.id, &timeBuffer);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        // A stepped statement must be reset before the next reading can be bound to it.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    // Skipped after a failure: closing then rolls the transaction back. If the third of five
    // readings fails, the first two are lost as well, but the recording row, written before BEGIN,
    // stays.
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

QString integrityOf(const QString &fileName)
{
    sqlite3 *db = nullptr;
    QString result;
    // Without SQLITE_OPEN_CREATE a missing file fails to open and gives an empty result; a newly
    // made empty database would pass as "ok".
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    // SQLite usually hands out a connection even when opening fails, so it is closed on both
    // paths.
    sqlite3_close(db);
    return result;
}
