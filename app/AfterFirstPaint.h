// SPDX-License-Identifier: GPL-3.0-or-later
// Runs work once a window has painted itself for the first time.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

class AfterFirstPaint : public QObject
{
    Q_OBJECT

public:
    // Runs work in the event loop turn after window's first paint, so that what can wait does not
    // hold back the first sight of the window; a window that is not painted (shown minimised)
    // gets it after a second all the same. Owned by window.
    static void run(QWidget *window, std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AfterFirstPaint(QWidget *window, std::function<void()> work);
    void finish();

    std::function<void()> m_work;
};
