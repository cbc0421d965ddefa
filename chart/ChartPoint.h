// SPDX-License-Identifier: GPL-3.0-or-later
// One plotted reading: its time, value and what the description beside the cursor is made of.
#pragma once

#include <QDateTime>
#include <QString>

struct ChartPoint
{
    ChartPoint() = default;
    ChartPoint(double value, const QString &text, const QDateTime &time, const QString &function,
               const QString &unit);

    // The description shown beside the cursor: time stamp, function, value text and unit.
    // Built when a hover shows it: a long recording holds a point for every reading. The time
    // carries its milliseconds when asked to.
    QString displayText(bool milliseconds = false) const;

    QDateTime time;
    double value = 0.0;
    QString text;
    QString function;
    QString unit;
};
