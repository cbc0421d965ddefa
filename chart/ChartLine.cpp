// SPDX-License-Identifier: GPL-3.0-or-later
// One series of the chart: its points, their pixel offsets and its value range in view.
#include "ChartLine.h"

#include "TimeAxis.h"
#include "toPixel.h"

#include <utility>

// Holds a series in two stores under one index, packed readings and values, so appending and
// deleting change both together, and pointAt joins them again. Pixel offsets are not computed up
// front: computePixelOffsets only notes the view, the step and the placement, pixelOffsetAt
// derives single offsets from them, and pixelOffsets builds the list on first use. setScales has
// to run before computePixelOffsets, which copies the step.
const ChartPoint *ChartLine::pointAt(int index) const
{
    ChartPoint &point = m_pointCache[size_t(m_nextCached)];
    m_nextCached = (m_nextCached + 1) % pointCacheSize;
    point.value = m_values.at(index);
    point.text = m_points.valueText(index);
    point.time = m_points.dateTime(index);
    point.function = m_points.function(index);
    point.unit = m_points.unit(index);
    return &point;
}

void ChartLine::appendPoint(ChartPoint *point)
{
    m_values.append(point->value);
    m_points.append(point->time, point->function, QString(), point->text, point->unit);
    // Both stores read through the pointer, so the point is freed last; it must come from new.
    delete point;
}

void ChartLine::appendPoints(PackedReadings &&points, MinMaxBlocks &&values)
{
    if (m_values.size() == 0) {
        std::swap(m_values, values);
    } else {
        for (int i = 0; i < values.size(); ++i)
            m_values.append(values.at(i));
    }
    values.clear();
    m_points.append(std::move(points));
}

void ChartLine::deletePoints()
{
    m_points.clear();
    m_values.clear();
    // Cached columns are recognised by their index ranges, so new points under the same indexes
    // could otherwise be drawn with the rows of the old ones.
    m_columnCache.clear();
}

void ChartLine::setScales(double xStep, double yScale)
{
    m_xStep = xStep;
    m_yScale = yScale;
}

void ChartLine::computeMinMax(int viewStart, int viewEnd)
{
    m_minValue = m_maxValue = 0.0;
    const int first = qMax(viewStart, 0);
    // Clamped to the stored points: a view of -5 to 120 over 100 values becomes 0 to 99.
    const int last = qMin(viewEnd, m_values.size() - 1);
    double min;
    double max;
    // Only finite values count: an overload or a sensor fault must not stretch the axis.
    if (m_values.minMax(first, last, &min, &max)) {
        m_minValue = min;
        m_maxValue = max;
    }
}

void ChartLine::computePixelOffsets(int viewStart, int viewEnd, const TimeAxis *placement)
{
    // Every offset follows from its index, so a redraw costs no work per point here.
    m_offsetCount = qMax(viewEnd - viewStart + 1, 0);
    m_offsetStep = m_xStep;
    m_offsetStart = viewStart;
    m_placement = placement;
    m_pixelOffsets.clear();
    m_pixelOffsetsBuilt = false;
}

void ChartLine::clearPixelOffsets()
{
    m_offsetCount = 0;
    m_placement = nullptr;
    m_pixelOffsets.clear();
    m_pixelOffsetsBuilt = true;
}

int ChartLine::pixelOffsetAt(int k) const
{
    // k counts from the start of the view, the placement from the first point: with a view from
    // 100, k = 3 asks for point 103.
    if (m_placement)
        return m_placement->pixelOffset(m_offsetStart + k);
    return toPixel(k * m_offsetStep + 0.5);
}

const QVector<int> &ChartLine::pixelOffsets() const
{
    if (!m_pixelOffsetsBuilt) {
        m_pixelOffsets.reserve(m_offsetCount);
        for (int k = 0; k < m_offsetCount; ++k)
            m_pixelOffsets.append(pixelOffsetAt(k));
        m_pixelOffsetsBuilt = true;
    }
    return m_pixelOffsets;
}

int ChartLine::firstOffsetAtLeast(int x) const
{
    // Offsets never decrease with k.
    int low = 0;
    int high = m_offsetCount;
    // Asks for single offsets and so builds no list. With offsets 0, 2, 4, 6, 8 and x = 5, mid is
    // 2, 4 and then 3, and 3 is returned.
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (pixelOffsetAt(mid) < x)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}
