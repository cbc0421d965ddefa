// SPDX-License-Identifier: GPL-3.0-or-later
// Files opened in the desktop's application for them, and the user told when none opened them.
#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

class DesktopOpener
{
    Q_DECLARE_TR_FUNCTIONS(DesktopOpener)

public:
    // Hands fileName to xdg-open, as found on PATH now, and returns at once. When xdg-open is
    // missing, cannot start, or ends with an exit code other than 0 (3: no application for
    // the file; 4: the application failed), window shows "No application is installed to
    // open this file."; xdg-open itself only tells the terminal.
    static void open(QWidget *window, const QString &fileName);
};
