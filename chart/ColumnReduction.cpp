// SPDX-License-Identifier: GPL-3.0-or-later
// Maps points to pixels and builds reduced polylines from range queries instead of scans.
#include "ColumnReduction.h"
#include "ColumnVertices.h"

#include <QPair>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

namespace {
// Beyond this many points passed on or taken over, a fresh range query is cheaper.
constexpr int incrementalLimit = 64;
} // namespace

ColumnReduction::ColumnReduction(const MinMaxBlocks &values, int viewStart, double xStep, int left,
                                 double y0, double pixelsPerUnit, double factor, ColumnCache *cache,
                                 const TimeAxis *time)
    : m_values(values), m_viewStart(viewStart), m_xStep(xStep), m_left(left), m_y0(y0),
      m_pixelsPerUnit(pixelsPerUnit), m_factor(factor), m_cache(cache), m_time(time)
{
}

ColumnSummary *ColumnReduction::summaryAt(int x) const
{
    const int slot = x - m_left;
    if (!m_cache || slot < 0 || slot >= m_cache->size())
        return nullptr;
    return &(*m_cache)[slot];
}

bool ColumnReduction::updateExtremes(const ColumnSummary &summary, int first, int last, double *min,
                                     double *max) const
{
    // Only a range that lost points at its start and gained points at its end is comparable.
    if (summary.last < summary.first || first < summary.first || first > summary.last ||
        last < summary.last || first - summary.first > incrementalLimit ||
        last - summary.last > incrementalLimit)
        return false;
    *min = summary.min;
    *max = summary.max;
    for (int i = summary.first; i < first; ++i) {
        const double v = m_values.at(i);
        // A point that held an extreme may have taken it away.
        if (v <= *min || v >= *max)
            return false;
    }
    // The column's points are all finite: a break ends a column's range.
    for (int i = summary.last + 1; i <= last; ++i) {
        const double v = m_values.at(i);
        *min = qMin(*min, v);
        *max = qMax(*max, v);
    }
    return true;
}

bool ColumnReduction::sameMapping(const ColumnSummary &summary) const
{
    return summary.y0 == m_y0 && summary.pixelsPerUnit == m_pixelsPerUnit &&
           summary.factor == m_factor;
}

QPolygon ColumnReduction::run(int first, int last) const
{
    // The columns' ranges come first, and the values at both ends of each are fetched ahead:
    // a redraw reads them in every column whose range moved, and the cache misses overlap
    // instead of following one another.
    QVarLengthArray<QPair<int, int>, 2048> columns;
    int start = first;
    while (start <= last) {
        const int end = columnEnd(start, last);
        m_values.prefetch(start);
        m_values.prefetch(end);
        columns.append({start, end});
        start = end + 1;
    }
    QPolygon vertices;
    vertices.reserve(4 * columns.size());
    for (const auto &range : columns)
        reduceColumn(range.first, range.second, range.first == first, range.second == last,
                     vertices);
    return vertices;
}

int ColumnReduction::columnEnd(int start, int last) const
{
    const int x = column(start);
    auto isEnd = [&](int index) {
        return column(index) == x && (index == last || column(index + 1) != x);
    };
    // The column's right edge gives the index to within rounding; a few steps settle it.
    const double bound = m_viewStart + (x + 1 - m_left) / m_xStep;
    if (!m_time && m_xStep > 0 && bound < double(last) + 2) {
        int end = qBound(start, int(std::ceil(bound)) - 1, last);
        for (int step = 0; step < 4 && !isEnd(end); ++step) {
            if (column(end) != x)
                end = qMax(end - 1, start);
            else
                end = qMin(end + 1, last);
        }
        if (isEnd(end))
            return end;
    }
    // Columns never decrease with the index: bisect for the column's last point.
    int low = start;
    int high = last;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (column(mid) == x)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

void ColumnReduction::reduceColumn(int first, int last, bool firstColumn, bool lastColumn,
                                   QPolygon &vertices) const
{
    const int x = column(first);
    // A run's first and last columns also carry its caps, so only other columns draw the
    // same rows whenever they hold the same points.
    const bool inner = !firstColumn && !lastColumn;
    ColumnSummary *summary = last > first ? summaryAt(x) : nullptr;
    // The same points under the same mapping draw the same rows: while points are appended
    // most columns keep their range, so they cost no query at all.
    if (inner && summary && summary->rowCount > 0 && summary->first == first &&
        summary->last == last && sameMapping(*summary)) {
        for (int i = 0; i < summary->rowCount; ++i)
            vertices.append(QPoint(x, summary->rows[i]));
        return;
    }
    // Rows known from the extremes are not read again: a column that changed touches the values
    // only near its ends, which keeps cache misses down.
    ColumnVertices column;
    auto read = [&](int index) { return ColumnVertex{index, row(m_values.at(index))}; };
    if (last == first) {
        column.first = column.last = read(first);
    } else {
        double minValue;
        double maxValue;
        const bool known = summary && updateExtremes(*summary, first, last, &minValue, &maxValue);
        if (!known)
            m_values.minMax(first, last, &minValue, &maxValue);
        const bool mapped = known && sameMapping(*summary);
        const int topRow = row(maxValue);
        const int bottomRow = row(minValue);
        int second = -1;
        int beforeLastChange = -1;
        int top = -1;
        int bottom = -1;
        if (topRow == bottomRow) {
            column.first = {first, topRow};
            column.afterFirst = {first + 1, topRow};
            column.beforeLast = {last - 1, topRow};
            column.last = {last, topRow};
        } else {
            const int firstRow = row(m_values.at(first));
            const int lastRow = row(m_values.at(last));
            column.first = {first, firstRow};
            column.last = {last, lastRow};
            if (firstColumn)
                column.afterFirst = read(first + 1);
            if (lastColumn)
                column.beforeLast = read(last - 1);
            // Points only came after the second point and left before the point before the
            // last change, so each stays while its end of the column stays.
            if (mapped && first == summary->first && summary->second >= 0) {
                second = summary->second;
            } else {
                // A block may hold another row unless its extremes both lie on the given one.
                second = m_values.findFirst(
                    first + 1, last,
                    [&](double lo, double hi) {
                        return row(lo) != firstRow || row(hi) != firstRow;
                    },
                    [&](double v) { return row(v) != firstRow; });
            }
            if (mapped && last == summary->last && summary->beforeLastChange >= first) {
                beforeLastChange = summary->beforeLastChange;
            } else {
                beforeLastChange = m_values.findLast(
                    first, last - 1,
                    [&](double lo, double hi) { return row(lo) != lastRow || row(hi) != lastRow; },
                    [&](double v) { return row(v) != lastRow; });
            }
            // The first point on the top row stays the first while the row stays and the point
            // stays in the column: points only left before it and came after it. Under the same
            // mapping it lies on the row of the extreme it was found for.
            if (mapped && summary->top >= first && row(summary->max) == topRow) {
                top = summary->top;
            } else {
                top = m_values.findFirst(
                    first, last, [&](double, double hi) { return row(hi) <= topRow; },
                    [&](double v) { return row(v) == topRow; });
            }
            // The same for the bottom row, searched from the second point on.
            if (mapped && summary->bottom >= second && second >= summary->second &&
                summary->second >= 0 && row(summary->min) == bottomRow) {
                bottom = summary->bottom;
            } else {
                bottom = m_values.findFirst(
                    second, last, [&](double lo, double) { return row(lo) >= bottomRow; },
                    [&](double v) { return row(v) == bottomRow; });
            }
            column.second = read(second);
            column.beforeLastChange = read(beforeLastChange);
            const int changeRow = column.beforeLastChange.row;
            if (lastColumn && beforeLastChange > first) {
                const int arrival = m_values.findLast(
                    first, beforeLastChange - 1,
                    [&](double lo, double hi) {
                        return row(lo) != changeRow || row(hi) != changeRow;
                    },
                    [&](double v) { return row(v) != changeRow; });
                if (arrival >= 0)
                    column.arrival = read(arrival);
            }
            column.top = {top, topRow};
            if (bottom >= 0)
                column.bottom = {bottom, bottomRow};
        }
        if (summary) {
            *summary = {first,    last,   minValue,         maxValue, m_y0,  m_pixelsPerUnit,
                        m_factor, second, beforeLastChange, top,      bottom};
        }
    }

    int rows[ColumnVertices::maxKept];
    const int rowCount = column.keptRows(firstColumn, lastColumn, rows);
    for (int i = 0; i < rowCount; ++i)
        vertices.append(QPoint(x, rows[i]));
    if (summary && inner) {
        summary->rowCount = rowCount;
        std::copy(rows, rows + rowCount, summary->rows);
    }
}
