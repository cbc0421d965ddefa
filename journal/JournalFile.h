// SPDX-License-Identifier: GPL-3.0-or-later
// One journal on disk as the next start finds it: how it ended, when it began, what it holds.
#pragma once

#include <QDateTime>
#include <QString>

namespace JournalFile {

struct Status
{
    // False when it cannot be read, or another window still writes it.
    bool readable = false;
    bool endedCleanly = true;
    QDateTime started;
    qint64 readings = 0;
    // The time of the last reading, and the function of the first; invalid and empty without.
    QDateTime ended;
    QString function;
};

Status status(const QString &fileName);
// Another running window writes it: its journal stays locked until it ends.
bool held(const QString &fileName);
bool markEndedCleanly(const QString &fileName);

} // namespace JournalFile
