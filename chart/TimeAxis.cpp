// SPDX-License-Identifier: GPL-3.0-or-later
// Points placed along the x axis by their time stamps: the median interval, the breaks where
// readings paused, each point's pixel and the ticks with labels chosen for the span.
#include "TimeAxis.h"

#include "ChartLine.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 second = 1000;
constexpr qint64 minute = 60 * second;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

// The raw time of a line's first point, or a value no time has when it has none.
qint64 firstTimeOf(const PackedReadings &readings)
{
    qint64 msecs = std::numeric_limits<qint64>::min();
    if (!readings.isEmpty())
        readings.msecsSinceEpoch(0, &msecs);
    return msecs;
}

} // namespace

qint64 TimeAxis::medianInterval(const QVector<qint64> &times, int first, int last)
{
    first = qMax(first, 0);
    last = qMin(last, times.size() - 1);
    // A long view is measured at evenly spread intervals: a redraw of a million points must not
    // sort a million intervals, and the pace of so many readings shows in a sample of them.
    const int count = qMax(last - first, 0);
    const int stride = qMax(1, count / sampledIntervals);
    std::vector<qint64> intervals;
    intervals.reserve(size_t(count / stride + 1));
    for (int i = first + 1; i <= last; i += stride) {
        const qint64 interval = times.at(i) - times.at(i - 1);
        if (interval > 0)
            intervals.push_back(interval);
    }
    if (intervals.empty())
        return 0;
    // The upper median: for two intervals the longer, so a single pause is never a break of
    // its own making.
    const auto middle = intervals.begin() + ptrdiff_t(intervals.size() / 2);
    std::nth_element(intervals.begin(), middle, intervals.end());
    return *middle;
}

qint64 TimeAxis::tickStep(double pixelsPerMs, double minimumPixels)
{
    static const qint64 steps[] = {
        1,           2,        5,          10,         20,          50,          100,
        200,         500,      second,     2 * second, 5 * second,  10 * second, 15 * second,
        30 * second, minute,   2 * minute, 5 * minute, 10 * minute, 15 * minute, 30 * minute,
        hour,        2 * hour, 3 * hour,   6 * hour,   12 * hour,   day,         2 * day,
        7 * day,     14 * day, 28 * day};
    if (!(pixelsPerMs > 0.0) || !std::isfinite(pixelsPerMs))
        return 0;
    // Ticks at least a pixel apart: never more of them than the plot has columns.
    minimumPixels = qMax(minimumPixels, 1.0);
    for (qint64 step : steps) {
        if (double(step) * pixelsPerMs >= minimumPixels)
            return step;
    }
    // Beyond four weeks: a whole number of them.
    const double weeks = std::ceil(minimumPixels / (pixelsPerMs * 28.0 * double(day)));
    return weeks < 1e6 ? qint64(weeks) * 28 * day : 0;
}

QString TimeAxis::labelFormat(qint64 spanMs, qint64 stepMs)
{
    // The finer of what the span and what the step need.
    const int bySpan = spanMs < minute ? 0 : spanMs < hour ? 1 : spanMs < day ? 2 : 3;
    const int byStep = stepMs < second ? 0 : stepMs < minute ? 1 : stepMs < day ? 2 : 3;
    switch (qMin(bySpan, byStep)) {
    case 0:
        return QStringLiteral("yy-MM-dd\nhh:mm:ss.zzz");
    case 1:
        return QStringLiteral("yy-MM-dd\nhh:mm:ss");
    case 2:
        return QStringLiteral("yy-MM-dd\nhh:mm");
    default:
        return QStringLiteral("yy-MM-dd");
    }
}

void TimeAxis::follow(const ChartLine &line)
{
    const PackedReadings &readings = line.readings();
    if (readings.size() < m_times.size() || firstTimeOf(readings) != m_firstSeen)
        clear();
    if (m_times.isEmpty())
        m_firstSeen = firstTimeOf(readings);
    m_times.reserve(readings.size());
    for (int i = m_times.size(); i < readings.size(); ++i) {
        qint64 msecs = 0;
        if (!readings.msecsSinceEpoch(i, &msecs)) {
            m_times.append(m_times.isEmpty() ? 0 : m_times.last());
            continue;
        }
        // Readings without a time before the first with one stand at its time.
        if (!m_anyTimed) {
            std::fill(m_times.begin(), m_times.end(), msecs);
            forgetMeasures();
        }
        m_anyTimed = true;
        m_times.append(m_times.isEmpty() ? msecs : qMax(msecs, m_times.last()));
    }
}

void TimeAxis::clear()
{
    m_times.clear();
    m_firstSeen = std::numeric_limits<qint64>::min();
    m_anyTimed = false;
    m_breaks.clear();
    forgetMeasures();
}

void TimeAxis::forgetMeasures()
{
    m_measuredFirst = m_scannedFirst = -1;
}

void TimeAxis::place(int viewStart, int viewEnd, int width, int utcOffsetSeconds)
{
    m_width = width;
    m_utcOffsetSeconds = utcOffsetSeconds;
    const int first = qMax(viewStart, 0);
    const int last = qMin(viewEnd, m_times.size() - 1);
    m_start = timeAt(first);
    m_end = last >= first ? timeAt(last) : m_start;
    // The last point on the plot's last column, as far right as a point can be drawn.
    m_pixelsPerMs = m_end > m_start ? double(qMax(width - 1, 0)) / double(m_end - m_start) : 0.0;
    // While a long view only grows at its end, its pace is measured again after every 64th part
    // it has grown by; a short one is measured exactly at each layout.
    const int count = qMax(last - first, 0);
    if (count <= sampledIntervals || first != m_measuredFirst || count < m_measuredCount ||
        count - m_measuredCount > m_measuredCount / 64) {
        m_median = medianInterval(m_times, first, last);
        m_measuredFirst = first;
        m_measuredCount = count;
    }
    const qint64 longest = m_median > 0 ? breakFactor * m_median : -1;
    // The breaks found before stay while the view starts where it did and the rule is the same:
    // the times never change once read, so only the points added since are looked at.
    int from = first + 1;
    if (first == m_scannedFirst && longest == m_scannedLongest && last >= m_scannedLast) {
        from = m_scannedLast + 1;
    } else {
        m_breaks.clear();
    }
    m_scannedFirst = first;
    m_scannedLast = last;
    m_scannedLongest = longest;
    if (longest < 0)
        return;
    const qint64 *times = m_times.constData();
    for (int i = from; i <= last; ++i) {
        if (times[i] - times[i - 1] > longest)
            m_breaks.append(i);
    }
}

void TimeAxis::layout(const ChartLine &line, int viewStart, int viewEnd, int width)
{
    follow(line);
    const bool inView = viewStart >= 0 && viewStart < line.pointCount();
    const QDateTime first = inView ? line.pointAt(viewStart)->time : QDateTime();
    place(viewStart, viewEnd, width, first.isValid() ? first.offsetFromUtc() : 0);
}

QVector<TimeTick> TimeAxis::ticks(double minimumPixels) const
{
    QVector<TimeTick> ticks;
    if (m_times.isEmpty())
        return ticks;
    const qint64 step = tickStep(m_pixelsPerMs, minimumPixels);
    const QString format = labelFormat(span(), step);
    auto tickAt = [&](qint64 msecs) {
        const QDateTime time =
            QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, m_utcOffsetSeconds);
        return TimeTick{toPixel(double(msecs - m_start) * m_pixelsPerMs + 0.5), msecs,
                        time.toString(format)};
    };
    // A single instant: its one label at the left edge.
    if (step <= 0) {
        ticks.append(tickAt(m_start));
        return ticks;
    }
    // Round in local time: whole hours and midnights where the user lives.
    const qint64 offset = qint64(m_utcOffsetSeconds) * second;
    const qint64 local = m_start + offset;
    qint64 tick = local - ((local % step) + step) % step;
    if (tick < local)
        tick += step;
    for (tick -= offset; tick <= m_end; tick += step)
        ticks.append(tickAt(tick));
    return ticks;
}
