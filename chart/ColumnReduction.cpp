// SPDX-License-Identifier: GPL-3.0-or-later
// Maps points to pixels and builds reduced polylines from range queries instead of scans.
#include "ColumnReduction.h"

#include <QPair>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Beyond this many points passed on or taken over, a fresh range query is cheaper.
constexpr int incrementalLimit = 64;

int direction(int from, int to)
{
    return to > from ? 1 : -1;
}

// What an aliased 1-pixel polyline draws in a pixel column between two others depends only on:
// the rows between the column's top and bottom (always drawn), its bottom row (drawn where the
// line turns there or ends there, not where it only starts there), the first row and the
// direction it is left in, and the last row and the direction it is reached from (these two
// decide the pixels and the rasterizer's state at the joins with the neighbouring columns).
// A vertical zigzag with the same first and last rows and directions and the same extremes
// draws the same pixels, often with fewer vertices than the points that found them.
// rows holds the column's kept vertices in order, consecutive ones distinct; it is replaced
// by the shortest such zigzag, or left as it is when none is shorter.
void shortenColumnPath(int *rows, int *n)
{
    if (*n < 4)
        return;
    const int count = *n;
    const int first = rows[0];
    const int last = rows[count - 1];
    const int firstDirection = direction(first, rows[1]);
    const int lastDirection = direction(rows[count - 2], last);
    const int top = *std::min_element(rows, rows + count);
    const int bottom = *std::max_element(rows, rows + count);
    const bool bottomAfterFirst = std::find(rows + 1, rows + count, bottom) != rows + count;

    auto walk = [](const int *path, int size) {
        int length = 0;
        for (int i = 1; i < size; ++i)
            length += std::abs(path[i] - path[i - 1]);
        return length;
    };
    int best[7];
    int bestSize = count;
    int bestWalk = walk(rows, count);
    for (const bool topFirst : {true, false}) {
        const int extremes[] = {topFirst ? top : bottom, topFirst ? bottom : top};
        int path[7];
        int size = 0;
        auto add = [&](int row) {
            if (size == 0 || path[size - 1] != row)
                path[size++] = row;
        };
        add(first);
        if (first != extremes[0] && direction(first, extremes[0]) != firstDirection)
            add(first + firstDirection);
        add(extremes[0]);
        add(extremes[1]);
        if (last != extremes[1] && direction(extremes[1], last) != lastDirection)
            add(last - lastDirection);
        add(last);
        if (size < 2 || direction(path[0], path[1]) != firstDirection ||
            direction(path[size - 2], path[size - 1]) != lastDirection)
            continue;
        if ((std::find(path + 1, path + size, bottom) != path + size) != bottomAfterFirst)
            continue;
        if (size < bestSize || (size == bestSize && walk(path, size) < bestWalk)) {
            std::copy(path, path + size, best);
            bestSize = size;
            bestWalk = walk(path, size);
        }
    }
    if (bestSize < count || bestWalk < walk(rows, count)) {
        std::copy(best, best + bestSize, rows);
        *n = bestSize;
    }
}
} // namespace

ColumnReduction::ColumnReduction(const MinMaxBlocks &values, int viewStart, double xStep, int left,
                                 double y0, double pixelsPerUnit, double factor, ColumnCache *cache)
    : m_values(values), m_viewStart(viewStart), m_xStep(xStep), m_left(left), m_y0(y0),
      m_pixelsPerUnit(pixelsPerUnit), m_factor(factor), m_cache(cache)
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
    if (m_xStep > 0 && bound < double(last) + 2) {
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
    // A run's first and last columns also carry the line caps, which even a segment without
    // length takes; they keep every vertex found.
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
    // Kept vertices with their rows. Rows known from the extremes are not read again: a column
    // that changed touches the values only near its ends, which keeps cache misses down.
    struct Kept
    {
        int index;
        int row;
    };
    Kept kept[9];
    int n = 0;
    auto keep = [&](int index, int knownRow) { kept[n++] = {index, knownRow}; };
    auto keepRead = [&](int index) { keep(index, row(m_values.at(index))); };
    if (last == first) {
        keepRead(first);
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
            keep(first, topRow);
            keep(last, topRow);
            if (firstColumn)
                keep(first + 1, topRow);
            if (lastColumn)
                keep(last - 1, topRow);
        } else {
            const int firstRow = row(m_values.at(first));
            const int lastRow = row(m_values.at(last));
            keep(first, firstRow);
            keep(last, lastRow);
            if (firstColumn)
                keepRead(first + 1);
            if (lastColumn)
                keepRead(last - 1);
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
            keepRead(second);
            keepRead(beforeLastChange);
            if (lastColumn && beforeLastChange > first) {
                const int beforeLastRow = row(m_values.at(beforeLastChange));
                const int arrival = m_values.findLast(
                    first, beforeLastChange - 1,
                    [&](double lo, double hi) {
                        return row(lo) != beforeLastRow || row(hi) != beforeLastRow;
                    },
                    [&](double v) { return row(v) != beforeLastRow; });
                if (arrival >= 0)
                    keepRead(arrival);
            }
            keep(top, topRow);
            if (bottom >= 0)
                keep(bottom, bottomRow);
        }
        if (summary) {
            *summary = {first,    last,   minValue,         maxValue, m_y0,  m_pixelsPerUnit,
                        m_factor, second, beforeLastChange, top,      bottom};
        }
    }

    // At most nine: an insertion sort.
    for (int i = 1; i < n; ++i) {
        for (int j = i; j > 0 && kept[j].index < kept[j - 1].index; --j)
            std::swap(kept[j], kept[j - 1]);
    }
    int rows[9];
    int rowCount = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && kept[i].index == kept[i - 1].index)
            continue;
        const int r = kept[i].row;
        // Elsewhere a vertex on the row of the one before draws nothing and keeps the direction.
        if (inner && rowCount > 0 && rows[rowCount - 1] == r)
            continue;
        rows[rowCount++] = r;
    }
    if (inner)
        shortenColumnPath(rows, &rowCount);
    for (int i = 0; i < rowCount; ++i)
        vertices.append(QPoint(x, rows[i]));
    if (summary && inner) {
        summary->rowCount = rowCount;
        std::copy(rows, rows + rowCount, summary->rows);
    }
}
