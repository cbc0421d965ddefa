// SPDX-License-Identifier: GPL-3.0-or-later
// At start: offers the newest journal back when the window that wrote it did not end it.
#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;
class RecordingImporter;

class JournalRestore
{
    Q_DECLARE_TR_FUNCTIONS(JournalRestore)

public:
    // Asks once; Yes opens the journal into the window. Either answer marks it ended cleanly.
    static void offer(const QString &folder, QWidget *window, RecordingImporter *importer);
};
