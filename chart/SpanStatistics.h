// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics of a span of a chart line's points: the whole recording or the visible part.
#pragma once

#include "RunningStats.h"

#include <QDateTime>
#include <QString>

class ChartLine;

struct SpanStatistics
{
    RunningStats values; // of the readings with a value, in baseUnit
    int overloads = 0;   // readings without a value (OL), counted apart
    QString baseUnit;    // of the span's last reading
    QDateTime first;     // invalid for an empty span
    QDateTime last;

    int readings() const { return int(values.count()) + overloads; }
    qint64 elapsedMs() const { return first.isValid() ? first.msecsTo(last) : 0; }

    // The points first to last (inclusive, clamped to the line); costs a merge per block of
    // 256 points, not a visit to every point.
    static SpanStatistics of(const ChartLine &line, int first, int last);
};
