// SPDX-License-Identifier: GPL-3.0-or-later
// At start: offers back the newest journal whose window did not end it, and names the others.
#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;
class RecordingImporter;

class JournalRestore
{
    Q_DECLARE_TR_FUNCTIONS(JournalRestore)

public:
    // Asks about the newest interrupted journal no running window holds; Yes opens it into
    // the window to go on with. An answer marks it ended cleanly; a window closed while it
    // asks leaves it for the next start.
    static void offer(const QString &folder, QWidget *window, RecordingImporter *importer);
};
