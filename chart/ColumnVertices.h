// SPDX-License-Identifier: GPL-3.0-or-later
// The vertices of one pixel column that decide what a one-pixel polyline draws there.
#pragma once

// One vertex of a column: where it stands in the line (only the order counts) and its row.
struct ColumnVertex
{
    int index = -1; // -1: no such vertex
    int row = 0;
};

// Within one pixel column an aliased 1-pixel polyline covers the rows between the column's
// smallest and largest vertex, so a few vertices carry the shape. What it draws there depends
// only on: the rows between the column's top and bottom (always drawn), its bottom row (drawn
// where the line turns there or ends there, not where it only starts there), the first row and
// the direction it is left in, and the last row and the direction it is reached from (these
// decide the pixels and the rasterizer's state at the joins with the neighbouring columns).
// A run's first and last columns also carry its line caps, which even a segment without length
// takes. Where the last segment is capped, which pixels its cap sets depends on the segment
// before it too: the rasterizer remembers where and in which direction that one ended.
// Both reductions find these vertices, each in its own way, and keep the ones keptRows names.
struct ColumnVertices
{
    static constexpr int maxKept = 9;

    // afterFirst is needed in a run's first column only, arrival and beforeLast in its last.
    ColumnVertex first;
    ColumnVertex afterFirst; // the column's second vertex: a run's first column is capped there
    ColumnVertex second;     // the first vertex on another row than the first
    ColumnVertex top;        // the first vertex on the top row
    ColumnVertex bottom;     // the first vertex on the bottom row from second on
    // The last vertex before beforeLastChange on another row than it: the line reaches the
    // row of beforeLastChange from there.
    ColumnVertex arrival;
    ColumnVertex beforeLastChange; // the last vertex on another row than the last
    ColumnVertex beforeLast;       // the column's last vertex but one: a run's last is capped there
    ColumnVertex last;

    // The rows of a polyline through this column that sets the very pixels of one through every
    // vertex, in order, at most maxKept; returns their number. Vertices without length are
    // dropped and the path shortened where no cap can fall.
    int keptRows(bool firstColumn, bool lastColumn, int *rows) const;
};
