// SPDX-License-Identifier: GPL-3.0-or-later
// What identifies one run of the logger or one recording of the window: its row in "runs".
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct sqlite3;

struct RunInfo
{
    QByteArray id; // a UUID without braces, new for every run
    QString program;
    QString version;
    QString model;
    QString device; // the device's path or serial, or the virtual meter's name
    bool simulated = false;
    qint64 startedMsecsSinceEpoch = 0;
    int startedUtcOffsetSeconds = 0;

    // A new id and the current time as the start.
    static RunInfo begin(const QString &program, const QString &version, const QString &model,
                         const QString &device, bool simulated);

    // The run's row in "runs", not yet ended cleanly; false with the database's error set.
    // ifMissing leaves a row already there as it is.
    bool insertInto(sqlite3 *db, bool ifMissing = false) const;
    // Marks the run's row as ended cleanly.
    bool markEndedCleanly(sqlite3 *db) const;
};
