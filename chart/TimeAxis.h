// SPDX-License-Identifier: GPL-3.0-or-later
// Points placed along the x axis by their time stamps: the median interval, the breaks where
// readings paused, each point's pixel and the ticks with labels chosen for the span.
#pragma once

#include "toPixel.h"

#include <QString>
#include <QVector>
#include <QtGlobal>
#include <limits>

class ChartLine;

struct TimeTick
{
    int offset = 0; // pixels from the plot's left edge
    qint64 msecs = 0;
    QString label;
};

class TimeAxis
{
public:
    // A pause longer than this many median intervals breaks the line.
    static constexpr int breakFactor = 3;

    // Up to this many intervals the median is exact; beyond, that of as many evenly spread.
    static constexpr int sampledIntervals = 1 << 16;

    // The median of the positive intervals between neighbouring times in [first, last], 0 when
    // there is none: equal stamps (whole seconds at several readings a second) say nothing
    // about the pace.
    static qint64 medianInterval(const QVector<qint64> &times, int first, int last);
    // The spacing of ticks at least minimumPixels apart on an axis of pixelsPerMs: a round
    // number of milliseconds, seconds, minutes, hours or days.
    static qint64 tickStep(double pixelsPerMs, double minimumPixels);
    // The label format for a span and a tick step: milliseconds under a minute, then seconds,
    // minutes and at last the date alone, always fine enough to tell neighbouring ticks apart.
    static QString labelFormat(qint64 spanMs, qint64 stepMs);

    // Reads the times of points not seen before; a reading without a time stands at the time of
    // the one before it, and one stamped before its predecessor (a clock set back) at the
    // predecessor's, so that the x never decreases along the line.
    void follow(const ChartLine &line);
    void clear();
    const QVector<qint64> &times() const { return m_times; }

    // Places the points viewStart..viewEnd on a plot width pixels wide; labels in the time zone
    // offset utcOffsetSeconds.
    void place(int viewStart, int viewEnd, int width, int utcOffsetSeconds);
    // Follows the line and places its points, labelled in the offset of the first in view.
    void layout(const ChartLine &line, int viewStart, int viewEnd, int width);

    // Pixels of a point from the plot's left edge, and the pixel column it is drawn in.
    double offsetOf(int index) const { return double(timeAt(index) - m_start) * m_pixelsPerMs; }
    int pixelOffset(int index) const { return toPixel(offsetOf(index) + 0.5); }
    int column(int index, int left) const { return toPixel(offsetOf(index) + left); }
    // The points in view that follow a break: no line joins them to the point before.
    const QVector<int> &breaks() const { return m_breaks; }
    qint64 median() const { return m_median; }
    qint64 start() const { return m_start; }
    qint64 span() const { return m_end - m_start; }
    double pixelsPerMs() const { return m_pixelsPerMs; }
    // The ticks inside the plot, at round times, at least minimumPixels apart.
    QVector<TimeTick> ticks(double minimumPixels) const;

private:
    // The times read so far changed: the median and the breaks are found anew.
    void forgetMeasures();
    qint64 timeAt(int index) const
    {
        return m_times.isEmpty() ? 0 : m_times.at(qBound(0, index, m_times.size() - 1));
    }

    QVector<qint64> m_times;
    qint64 m_firstSeen = std::numeric_limits<qint64>::min(); // the time of the first point, to tell
                                                             // a new recording apart
    bool m_anyTimed = false;
    int m_width = 0;
    int m_utcOffsetSeconds = 0;
    qint64 m_start = 0;
    qint64 m_end = 0;
    double m_pixelsPerMs = 0.0;
    qint64 m_median = 0;
    QVector<int> m_breaks;
    // What the median and the breaks were last found for.
    int m_measuredFirst = -1;
    int m_measuredCount = 0;
    int m_scannedFirst = -1;
    int m_scannedLast = -1;
    qint64 m_scannedLongest = -1;
};
