// SPDX-License-Identifier: GPL-3.0-or-later
// The vertices a chart draws for one line, split where a value is not finite.
#include "LinePolylines.h"

#include "ChartLine.h"
#include "ColumnReduction.h"
#include "DMMChart.h"
#include "PolylineReducer.h"

#include <cmath>

LinePolylines::LinePolylines(const DMMChart &chart) : m_chart(chart) {}

QVector<QPolygon> LinePolylines::of(const ChartLine *line, bool reduced) const
{
    const double factor = m_chart.autoPrefix() ? m_chart.prefixScale() : 1.0;
    const int left = m_chart.plotRect().left();
    const double y0 = m_chart.valueOriginRow();
    const double pixelsPerUnit = m_chart.yPixelsPerUnit();
    const MinMaxBlocks &values = line->values();
    const int first = qMax(m_chart.viewStart(), 0);
    const int end = qMin(m_chart.viewEnd(), values.size() - 1);
    ColumnCache &cache = line->columnCache();
    const int columns = qMax(m_chart.plotRect().width() + 1, 0);
    if (reduced && cache.size() != columns)
        cache = ColumnCache(columns);
    const TimeAxis *time = m_chart.timePlacement();
    const ColumnReduction mapping(values, m_chart.viewStart(), m_chart.xStep(), left, y0,
                                  pixelsPerUnit, factor, reduced ? &cache : nullptr, time);
    // A pause in the readings breaks the line like a reading that is no number, but the point
    // after it starts the next piece.
    const QVector<int> noPauses;
    const QVector<int> &pauses = time ? time->breaks() : noPauses;
    auto nextPause = pauses.cbegin();

    QVector<QPolygon> polylines;
    // The range queries rely on rows that never increase with the value.
    const bool monotone = std::isfinite(pixelsPerUnit) && pixelsPerUnit >= 0 &&
                          std::isfinite(factor) && factor > 0 && m_chart.xStep() >= 0;
    if (reduced && monotone) {
        int runStart = first;
        while (runStart <= end) {
            const int nextBreak = values.nextBreak(runStart);
            if (nextBreak == runStart) {
                ++runStart;
                continue;
            }
            int runEnd = (nextBreak < 0 || nextBreak > end) ? end : nextBreak - 1;
            while (nextPause != pauses.cend() && *nextPause <= runStart)
                ++nextPause;
            if (nextPause != pauses.cend() && *nextPause <= runEnd) {
                polylines.append(mapping.run(runStart, *nextPause - 1));
                runStart = *nextPause;
                continue;
            }
            polylines.append(mapping.run(runStart, runEnd));
            runStart = runEnd + 2;
        }
        return polylines;
    }

    PolylineReducer reducer;
    QPolygon vertices;
    auto finishPolyline = [&]() {
        QPolygon polyline;
        if (reduced)
            polyline = reducer.take();
        else
            polyline.swap(vertices);
        if (!polyline.isEmpty())
            polylines.append(polyline);
    };

    for (int idx = first; idx <= end; ++idx) {
        if (nextPause != pauses.cend() && *nextPause == idx) {
            finishPolyline();
            ++nextPause;
        }
        const double value = values.at(idx);
        // A reading that is no number breaks the line instead of drawing a spike to nowhere.
        if (!std::isfinite(value)) {
            finishPolyline();
            continue;
        }
        const int x = mapping.column(idx);
        const int y = mapping.row(value);
        if (reduced)
            reducer.append(x, y);
        else
            vertices.append(QPoint(x, y));
    }
    finishPolyline();
    return polylines;
}
