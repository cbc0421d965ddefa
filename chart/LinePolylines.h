// SPDX-License-Identifier: GPL-3.0-or-later
// The vertices a chart draws for one line, split where a value is not finite.
#pragma once

#include <QPolygon>
#include <QVector>

class ChartLine;
class DMMChart;

class LinePolylines
{
public:
    // Reads the view range and scales of the chart's last layout.
    explicit LinePolylines(const DMMChart &chart);

    // Reduced: four vertices per pixel column at most, with the same pixels as one per point.
    QVector<QPolygon> of(const ChartLine *line, bool reduced) const;

private:
    const DMMChart &m_chart;
};
