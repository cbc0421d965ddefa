// SPDX-License-Identifier: GPL-3.0-or-later
// The window by keyboard: shortcuts, tooltips, toolbar buttons in the tab order, Space for
// Start and Stop.
#pragma once

#include <QObject>

class QMainWindow;

class KeyboardAccess : public QObject
{
    Q_OBJECT

public:
    // Finds the window's actions and toolbars by their names.
    explicit KeyboardAccess(QMainWindow *window);

private:
    void toggleRecording();

    QMainWindow *m_window;
};
