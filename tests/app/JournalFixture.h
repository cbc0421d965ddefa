// SPDX-License-Identifier: GPL-3.0-or-later
// Journals for the window tests: the test's own journal folder, journals as a killed window
// leaves them, and what a journal holds.
#pragma once

#include "Reading.h"

#include <QString>
#include <QVector>

// Empties the journal folder that XDG_STATE_HOME names for this test.
void clearJournals();
// The journals in the folder, oldest first.
QStringList journalFiles();
// Writes a journal that was never ended cleanly, recorded under functionCode.
bool writeInterruptedJournal(const QString &fileName, int functionCode,
                             const QVector<Reading> &readings);
// "ok" for a sound database.
QString integrityOf(const QString &fileName);
