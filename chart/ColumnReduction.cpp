// Maps points to pixels and builds reduced polylines from range queries instead of scans.
#include "ColumnReduction.h"

#include <algorithm>

ColumnReduction::ColumnReduction(const MinMaxBlocks &values, int viewStart, double xStep, int left,
                                 double y0, double pixelsPerUnit, double factor)
    : m_values(values), m_viewStart(viewStart), m_xStep(xStep), m_left(left), m_y0(y0),
      m_pixelsPerUnit(pixelsPerUnit), m_factor(factor)
{
}

QPolygon ColumnReduction::run(int first, int last) const
{
    QPolygon vertices;
    int start = first;
    while (start <= last) {
        // Columns never decrease with the index: bisect for the column's last point.
        const int x = column(start);
        int low = start;
        int high = last;
        while (low < high) {
            const int mid = low + (high - low + 1) / 2;
            if (column(mid) == x)
                low = mid;
            else
                high = mid - 1;
        }
        reduceColumn(start, low, start == first, low == last, vertices);
        start = low + 1;
    }
    return vertices;
}

void ColumnReduction::reduceColumn(int first, int last, bool firstColumn, bool lastColumn,
                                   QPolygon &vertices) const
{
    int kept[8];
    int n = 0;
    kept[n++] = first;
    if (last > first) {
        kept[n++] = last;
        if (firstColumn)
            kept[n++] = first + 1;
        if (lastColumn)
            kept[n++] = last - 1;

        double minValue;
        double maxValue;
        m_values.minMax(first, last, &minValue, &maxValue);
        const int topRow = row(maxValue);
        const int bottomRow = row(minValue);
        if (topRow != bottomRow) {
            const int firstRow = row(m_values.at(first));
            const int lastRow = row(m_values.at(last));
            // A block may hold another row unless its extremes both lie on the given one.
            const int second = m_values.findFirst(
                first + 1, last,
                [&](double lo, double hi) { return row(lo) != firstRow || row(hi) != firstRow; },
                [&](double v) { return row(v) != firstRow; });
            const int beforeLastChange = m_values.findLast(
                first, last - 1,
                [&](double lo, double hi) { return row(lo) != lastRow || row(hi) != lastRow; },
                [&](double v) { return row(v) != lastRow; });
            const int top = m_values.findFirst(
                first, last, [&](double, double hi) { return row(hi) <= topRow; },
                [&](double v) { return row(v) == topRow; });
            const int bottom = m_values.findFirst(
                second, last, [&](double lo, double) { return row(lo) >= bottomRow; },
                [&](double v) { return row(v) == bottomRow; });
            kept[n++] = second;
            kept[n++] = beforeLastChange;
            kept[n++] = top;
            kept[n++] = bottom >= 0 ? bottom : first;
        }
    }

    std::sort(kept, kept + n);
    const int x = column(first);
    for (int i = 0; i < n; ++i) {
        if (i > 0 && kept[i] == kept[i - 1])
            continue;
        vertices.append(QPoint(x, row(m_values.at(kept[i]))));
    }
}
