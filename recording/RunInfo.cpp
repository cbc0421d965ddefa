// SPDX-License-Identifier: GPL-3.0-or-later
// What identifies one run of the logger or one recording of the window: its row in "runs".
#include "RunInfo.h"

#include "ReadingFormat.h"

#include <QDateTime>
#include <QUuid>
#include <functional>
#include <sqlite3.h>

namespace {

// Makes the identity of a run and keeps its row in "runs" up to date. begin() sets the id and
// start, insertInto() writes the row with ended_cleanly 0, and markEndedCleanly() finds it by the
// same id and sets 1, so a run that stops before that call keeps its 0. Both writes go through
// run(). Texts are bound as copies, because the UTF-8 bytes are local and gone by the time of the
// step.
void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

// Prepares, binds, steps once and finalizes. Only SQLITE_DONE counts as success, so it suits
// statements that return no rows.
bool run(sqlite3 *db, const char *sql, const std::function<void(sqlite3_stmt *)> &bindAll)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    bindAll(statement);
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return done;
}

} // namespace

RunInfo RunInfo::begin(const QString &program, const QString &version, const QString &model,
                       const QString &device, bool simulated)
{
    RunInfo info;
    info.id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    info.program = program;
    info.version = version;
    info.model = model;
    info.device = device;
    info.simulated = simulated;
    // Instant and offset come from one reading of the clock, so they agree even when summer time
    // changes around the call.
    const QDateTime now = QDateTime::currentDateTime();
    info.startedMsecsSinceEpoch = now.toMSecsSinceEpoch();
    info.startedUtcOffsetSeconds = now.offsetFromUtc();
    return info;
}

bool RunInfo::insertInto(sqlite3 *db, bool ifMissing) const
{
    // With OR IGNORE a row already there still ends in SQLITE_DONE and gives true; the plain
    // insert fails on a duplicate id.
    return run(
        db,
        ifMissing
            ? "INSERT OR IGNORE INTO runs (run_id, program, version, model, device, "
              "simulated, started, started_ms, ended_cleanly) VALUES (?, ?, ?, ?, ?, ?, ?, "
              "?, 0)"
            : "INSERT INTO runs (run_id, program, version, model, device, simulated, started, "
              "started_ms, ended_cleanly) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)",
        [this](sqlite3_stmt *statement) {
            sqlite3_bind_text(statement, 1, id.constData(), id.size(), SQLITE_TRANSIENT);
            bindText(statement, 2, program);
            bindText(statement, 3, version);
            bindText(statement, 4, model);
            bindText(statement, 5, device);
            sqlite3_bind_int(statement, 6, simulated ? 1 : 0);
            QByteArray started;
            ReadingFormat::appendIsoTime(&started, startedMsecsSinceEpoch, startedUtcOffsetSeconds);
            sqlite3_bind_text(statement, 7, started.constData(), started.size(), SQLITE_TRANSIENT);
            sqlite3_bind_int64(statement, 8, startedMsecsSinceEpoch);
        });
}

bool RunInfo::markEndedCleanly(sqlite3 *db) const
{
    // An update that matches no row also ends in SQLITE_DONE, so true does not show that the row
    // existed.
    return run(db, "UPDATE runs SET ended_cleanly = 1 WHERE run_id = ?",
               [this](sqlite3_stmt *statement) {
                   sqlite3_bind_text(statement, 1, id.constData(), id.size(), SQLITE_TRANSIENT);
               });
}
