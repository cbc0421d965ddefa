// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the chart's axes, grid, labels, titles and limit lines onto its axes layer.
#pragma once

class DMMChart;
class QPainter;

class ChartAxesPainter
{
public:
    // Reads the scales and divisions of the chart's last layout.
    explicit ChartAxesPainter(const DMMChart &chart);

    void draw(QPainter &painter) const;

private:
    void drawAxes(QPainter &painter) const;
    // The x axis by reading number, or by time with its pauses marked.
    void drawNumberAxis(QPainter &painter) const;
    void drawTimeAxis(QPainter &painter) const;
    void drawFittedGrid(QPainter &painter) const;
    void drawLimitLines(QPainter &painter) const;

    const DMMChart &m_chart;
};
