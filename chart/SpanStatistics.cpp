// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics of a span of a chart line's points: the whole recording or the visible part.
#include "SpanStatistics.h"

#include "ChartLine.h"
#include "Reading.h"

SpanStatistics SpanStatistics::of(const ChartLine &line, int first, int last)
{
    SpanStatistics span;
    first = qMax(first, 0);
    last = qMin(last, line.pointCount() - 1);
    if (first > last)
        return span;
    span.values = line.values().stats(first, last);
    span.overloads = line.values().breakCount(first, last);
    span.baseUnit = Reading::baseUnitOf(line.pointAt(last)->unit);
    span.first = line.pointAt(first)->time;
    span.last = line.pointAt(last)->time;
    return span;
}
