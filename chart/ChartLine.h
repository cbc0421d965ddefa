// SPDX-License-Identifier: GPL-3.0-or-later
// One series of the chart: its points, their pixel offsets and its value range in view.
#pragma once

#include "ChartPoint.h"
#include "ColumnReduction.h"
#include "MinMaxBlocks.h"
#include "PackedReadings.h"

#include <QColor>
#include <QObject>
#include <QVector>
#include <array>

class TimeAxis;

class ChartLine : public QObject
{
    Q_OBJECT

public:
    int pointCount() const { return m_points.size(); }
    // The point rebuilt from what the line keeps of it; the pointer stays valid until
    // pointAt has been asked for pointCacheSize further points.
    const ChartPoint *pointAt(int index) const;
    static constexpr int pointCacheSize = 8;
    // Takes ownership.
    void appendPoint(ChartPoint *point);
    // Appends a whole series at once: values holds the points' values in the same order. Both
    // are empty afterwards; an empty line takes them over as they are.
    void appendPoints(PackedReadings &&points, MinMaxBlocks &&values);
    void deletePoints();
    // The points' times, function, range and texts.
    const PackedReadings &readings() const { return m_points; }

    // The points' values in a contiguous array with block minima and maxima.
    const MinMaxBlocks &values() const { return m_values; }
    // What the last reduced redraw found per pixel column; emptied with the points.
    ColumnCache &columnCache() const { return m_columnCache; }

    // Offsets from the last computePixelOffsets; the list is built only when asked for.
    const QVector<int> &pixelOffsets() const;
    int pixelOffsetCount() const { return m_offsetCount; }
    int pixelOffsetAt(int k) const;
    // First k whose offset is at least x, or pixelOffsetCount() if none is.
    int firstOffsetAtLeast(int x) const;
    void clearPixelOffsets();
    QColor color() const { return m_color; }
    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    double xStep() const { return m_xStep; }
    double yScale() const { return m_yScale; }
    void setScales(double xStep, double yScale);

    // Smallest and largest finite value in the view range (0 and 0 if none).
    void computeMinMax(int viewStart, int viewEnd);
    // One offset per point in the view range, from the plot's left edge: by the point's number,
    // or where time places it (placement must outlive the offsets).
    void computePixelOffsets(int viewStart, int viewEnd, const TimeAxis *placement = nullptr);

private:
    // A long recording holds a point for every reading: the texts and times are kept packed,
    // the values in m_values.
    PackedReadings m_points;
    MinMaxBlocks m_values;
    mutable std::array<ChartPoint, pointCacheSize> m_pointCache;
    mutable int m_nextCached = 0;
    mutable ColumnCache m_columnCache;
    int m_offsetCount = 0;
    double m_offsetStep = 0.0;
    int m_offsetStart = 0;
    const TimeAxis *m_placement = nullptr;
    mutable QVector<int> m_pixelOffsets;
    mutable bool m_pixelOffsetsBuilt = true;
    QColor m_color{250, 150, 0, 255};
    double m_minValue = 0.0;
    double m_maxValue = 0.0;
    double m_xStep = 0.0;
    double m_yScale = 0.0;
};
