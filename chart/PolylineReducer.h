// SPDX-License-Identifier: GPL-3.0-or-later
// Reduces a left-to-right polyline to at most nine vertices per pixel column.
#pragma once

#include "ColumnVertices.h"

#include <QPolygon>

// Finds, in one pass over the vertices, those of each pixel column that ColumnVertices names
// and keeps the ones it keeps, so that the reduced polyline draws the very same pixels as the
// full one while the vertex count stays bounded by the plot's width.
class PolylineReducer
{
public:
    // Vertices must come with x never decreasing.
    void append(int x, int y);
    // Returns the reduced polyline and starts a new, empty one.
    QPolygon take();

private:
    void flushColumn(bool lastColumn);

    QPolygon m_vertices;
    int m_count = 0; // vertices in the current column
    int m_x = 0;
    // Indexes count within the column; a role not met yet has index -1.
    ColumnVertices m_column;
    int m_bottomRow = 0;
    bool m_changed = false; // the column has left its first row
};
