// SPDX-License-Identifier: GPL-3.0-or-later
// Maps points to pixels and builds reduced polylines from range queries instead of scans.
#pragma once

#include "MinMaxBlocks.h"
#include "TimeAxis.h"
#include "toPixel.h"

#include <QPolygon>
#include <QVector>

// What a redraw found in one pixel column, for the next redraw to start from: while points are
// appended, most columns only pass a few points on to their left neighbour and take a few from
// the right one, so their extremes and the vertices found at them mostly stay.
struct ColumnSummary
{
    int first = 0;
    int last = -1; // empty: nothing to start from
    double min = 0.0;
    double max = 0.0;
    // The row mapping under which second, top and bottom were found.
    double y0 = 0.0;
    double pixelsPerUnit = 0.0;
    double factor = 0.0;
    int second = -1;
    int beforeLastChange = -1;
    int top = -1;
    int bottom = -1;
    // The rows an inner column drew; rowCount 0 when it was not inner or not drawn yet.
    int rowCount = 0;
    int rows[8] = {};
};
// One summary per pixel column of the plot, indexed from its left edge.
using ColumnCache = QVector<ColumnSummary>;

class ColumnReduction
{
public:
    // cache may be null; otherwise it must only ever have seen these values (cleared with them).
    // With time, points stand where their time stamps place them instead of xStep apart.
    ColumnReduction(const MinMaxBlocks &values, int viewStart, double xStep, int left, double y0,
                    double pixelsPerUnit, double factor, ColumnCache *cache = nullptr,
                    const TimeAxis *time = nullptr);

    int column(int index) const
    {
        if (m_time)
            return m_time->column(index, m_left);
        return toPixel((index - m_viewStart) * m_xStep + m_left);
    }
    int row(double value) const { return toPixel(m_y0 - m_pixelsPerUnit * value * m_factor); }

    // A polyline for the points first..last (all finite) that draws the pixels of one with
    // every point: per pixel column the vertices ColumnVertices keeps, found with block
    // extremes, and between the first and last column the shortest path with their effect;
    // so the cost follows the plot's width rather than the number of points. Needs rows that
    // never increase with the value.
    QPolygon run(int first, int last) const;

private:
    void reduceColumn(int first, int last, bool firstColumn, bool lastColumn,
                      QPolygon &vertices) const;
    // The last index from start on (up to last) in start's column.
    int columnEnd(int start, int last) const;
    ColumnSummary *summaryAt(int x) const;
    // Extremes of first..last from the summary of an overlapping range; false if it cannot say.
    bool updateExtremes(const ColumnSummary &summary, int first, int last, double *min,
                        double *max) const;
    bool sameMapping(const ColumnSummary &summary) const;

    const MinMaxBlocks &m_values;
    int m_viewStart;
    double m_xStep;
    int m_left;
    double m_y0;
    double m_pixelsPerUnit;
    double m_factor;
    ColumnCache *m_cache;
    const TimeAxis *m_time;
};
