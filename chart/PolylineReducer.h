// SPDX-License-Identifier: GPL-3.0-or-later
// Reduces a left-to-right polyline to at most eight vertices per pixel column.
#pragma once

#include <QPolygon>

// Within one pixel column an aliased 1-pixel polyline covers the rows between the column's
// smallest and largest vertex, so the first, smallest, largest and last vertices carry the
// shape. The rasterizer also remembers the direction of the previous segment: it adds the
// turning pixel where a line reverses and joins the next segment according to the last
// direction. Keeping the second distinct row (how the column is left from its first vertex),
// the row before the last change (how the last vertex is reached) and a largest vertex that
// is turned at when there is one makes the reduced polyline draw the very same pixels as the
// full one, while the vertex count stays bounded by the plot's width. The line caps go to the
// polyline's first and last segment even when those have no length, so its first and last
// columns also keep their second and second-to-last vertex.
class PolylineReducer
{
public:
    // Vertices must come with x never decreasing.
    void append(int x, int y);
    // Returns the reduced polyline and starts a new, empty one.
    QPolygon take();

private:
    struct Vertex
    {
        int at; // position within the column
        int y;
    };

    void flushColumn(bool lastColumn);

    QPolygon m_vertices;
    int m_count = 0; // vertices in the current column
    int m_x = 0;
    int m_firstY = 0;
    int m_lastY = 0;
    int m_secondY = 0;
    int m_beforeLastY = 0;
    bool m_changed = false; // the column has left its first row
    Vertex m_second{0, 0};  // first vertex on another row than the first
    Vertex m_beforeLastChange{0, 0};
    Vertex m_arrival{-1, 0};
    Vertex m_min{0, 0};
    Vertex m_max{0, 0};
    bool m_maxAfterChange = false;
};
