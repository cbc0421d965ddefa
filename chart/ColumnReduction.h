// Maps points to pixels and builds reduced polylines from range queries instead of scans.
#pragma once

#include "MinMaxBlocks.h"
#include "toPixel.h"

#include <QPolygon>

class ColumnReduction
{
public:
    ColumnReduction(const MinMaxBlocks &values, int viewStart, double xStep, int left, double y0,
                    double pixelsPerUnit, double factor);

    int column(int index) const { return toPixel((index - m_viewStart) * m_xStep + m_left); }
    int row(double value) const { return toPixel(m_y0 - m_pixelsPerUnit * value * m_factor); }

    // The vertices PolylineReducer keeps for the points first..last (all finite), found with
    // block extremes per pixel column, so the cost follows the plot's width rather than
    // the number of points. Needs rows that never increase with the value.
    QPolygon run(int first, int last) const;

private:
    void reduceColumn(int first, int last, bool firstColumn, bool lastColumn,
                      QPolygon &vertices) const;

    const MinMaxBlocks &m_values;
    int m_viewStart;
    double m_xStep;
    int m_left;
    double m_y0;
    double m_pixelsPerUnit;
    double m_factor;
};
