// SPDX-License-Identifier: GPL-3.0-or-later
// One line on a terminal's standard error, rewritten in place while the run goes on.
#include "StatusLine.h"

#include <cstdio>

void StatusLine::show(const QString &text)
{
    if (!m_enabled)
        return;
    // Carriage return and erase-to-end-of-line: the line is redrawn where it stands.
    std::fprintf(stderr, "\r\033[K%s", text.toLocal8Bit().constData());
    std::fflush(stderr);
    m_shown = true;
}

void StatusLine::clear()
{
    if (!m_shown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_shown = false;
}

void StatusLine::print(const QString &line)
{
    clear();
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString StatusLine::text(qint64 readings, double perSecond, const QString &last, qint64 elapsedMs)
{
    const qint64 seconds = elapsedMs / 1000;
    return QStringLiteral("%1 readings, %2/s, last %3, %4:%5:%6")
        .arg(readings)
        .arg(perSecond, 0, 'f', 1)
        .arg(last.isEmpty() ? QStringLiteral("-") : last)
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
