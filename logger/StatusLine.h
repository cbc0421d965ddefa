// SPDX-License-Identifier: GPL-3.0-or-later
// One line on a terminal's standard error, rewritten in place while the run goes on.
#pragma once

#include <QString>

class StatusLine
{
public:
    // Shows nothing unless enabled (standard error is a terminal and the user did not ask
    // for quiet).
    explicit StatusLine(bool enabled) : m_enabled(enabled) {}

    bool enabled() const { return m_enabled; }
    void show(const QString &text);
    // Prints a line of its own above the status line, which comes back at the next show.
    void print(const QString &line);
    void clear();

    // "1234 readings, 10.0/s, last 5.012 V, 0:02:03"
    static QString text(qint64 readings, double perSecond, const QString &last, qint64 elapsedMs);

private:
    bool m_enabled;
    bool m_shown = false;
};
