// Reduces a left-to-right polyline to at most four vertices per pixel column.
#pragma once

#include <QPolygon>

// Within one column the segments of a 1-pixel aliased polyline cover exactly the rows from
// the column's smallest to its largest vertex, and the column is entered at its first vertex
// and left at its last. Keeping first, smallest, largest and last (in their original order)
// therefore draws the same pixels with a vertex count bounded by the plot's width.
class PolylineReducer
{
public:
    // Vertices must come with x never decreasing.
    void append(int x, int y);
    // Returns the reduced polyline and starts a new, empty one.
    QPolygon take();

private:
    void flushColumn();

    QPolygon m_vertices;
    int m_count = 0; // vertices in the current column
    int m_x = 0;
    int m_firstY = 0;
    int m_lastY = 0;
    int m_minY = 0;
    int m_maxY = 0;
    int m_minAt = 0; // position of the smallest vertex within the column
    int m_maxAt = 0;
};
