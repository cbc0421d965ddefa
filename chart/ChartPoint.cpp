// SPDX-License-Identifier: GPL-3.0-or-later
// One plotted reading: its time, value and what the description beside the cursor is made of.
#include "ChartPoint.h"

ChartPoint::ChartPoint(double value, const QString &text, const QDateTime &time,
                       const QString &function, const QString &unit)
    : time(time), value(value), text(text), function(function), unit(unit)
{
}

QString ChartPoint::displayText(bool milliseconds) const
{
    const QString format = milliseconds ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                        : QStringLiteral("yyyy-MM-dd hh:mm:ss");
    return QStringLiteral("%1: %2 %3%4").arg(time.toString(format), function, text, unit);
}
