// SPDX-License-Identifier: GPL-3.0-or-later
// The vertices of one pixel column that decide what a one-pixel polyline draws there.
#include "ColumnVertices.h"

#include <algorithm>
#include <cstdlib>

namespace {

int direction(int from, int to)
{
    return to > from ? 1 : -1;
}

// A vertical zigzag with the same first and last rows and directions and the same extremes
// draws the same pixels in a column between two others, often with fewer vertices than the
// points that found them. rows holds the column's kept vertices in order, consecutive ones
// distinct; it is replaced by the shortest such zigzag, or left as it is when none is shorter.
void shortenColumnPath(int *rows, int *n)
{
    if (*n < 4)
        return;
    const int count = *n;
    const int first = rows[0];
    const int last = rows[count - 1];
    const int firstDirection = direction(first, rows[1]);
    const int lastDirection = direction(rows[count - 2], last);
    const int top = *std::min_element(rows, rows + count);
    const int bottom = *std::max_element(rows, rows + count);
    const bool bottomAfterFirst = std::find(rows + 1, rows + count, bottom) != rows + count;

    auto walk = [](const int *path, int size) {
        int length = 0;
        for (int i = 1; i < size; ++i)
            length += std::abs(path[i] - path[i - 1]);
        return length;
    };
    int best[7];
    int bestSize = count;
    int bestWalk = walk(rows, count);
    for (const bool topFirst : {true, false}) {
        const int extremes[] = {topFirst ? top : bottom, topFirst ? bottom : top};
        int path[7];
        int size = 0;
        auto add = [&](int row) {
            if (size == 0 || path[size - 1] != row)
                path[size++] = row;
        };
        add(first);
        if (first != extremes[0] && direction(first, extremes[0]) != firstDirection)
            add(first + firstDirection);
        add(extremes[0]);
        add(extremes[1]);
        if (last != extremes[1] && direction(extremes[1], last) != lastDirection)
            add(last - lastDirection);
        add(last);
        if (size < 2 || direction(path[0], path[1]) != firstDirection ||
            direction(path[size - 2], path[size - 1]) != lastDirection)
            continue;
        if ((std::find(path + 1, path + size, bottom) != path + size) != bottomAfterFirst)
            continue;
        if (size < bestSize || (size == bestSize && walk(path, size) < bestWalk)) {
            std::copy(path, path + size, best);
            bestSize = size;
            bestWalk = walk(path, size);
        }
    }
    if (bestSize < count || bestWalk < walk(rows, count)) {
        std::copy(best, best + bestSize, rows);
        *n = bestSize;
    }
}

} // namespace

int ColumnVertices::keptRows(bool firstColumn, bool lastColumn, int *rows) const
{
    ColumnVertex kept[maxKept];
    int n = 0;
    auto keep = [&](const ColumnVertex &vertex) {
        if (vertex.index >= 0)
            kept[n++] = vertex;
    };
    keep(first);
    if (firstColumn)
        keep(afterFirst);
    keep(second);
    keep(top);
    keep(bottom);
    if (lastColumn) {
        keep(arrival);
        keep(beforeLast);
    }
    keep(beforeLastChange);
    keep(last);
    // At most nine: an insertion sort.
    for (int i = 1; i < n; ++i) {
        for (int j = i; j > 0 && kept[j].index < kept[j - 1].index; --j)
            std::swap(kept[j], kept[j - 1]);
    }

    const bool inner = !firstColumn && !lastColumn;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && kept[i].index == kept[i - 1].index)
            continue;
        // Away from the caps a vertex on the row of the one before draws nothing and keeps the
        // direction.
        if (inner && count > 0 && rows[count - 1] == kept[i].row)
            continue;
        rows[count++] = kept[i].row;
    }
    if (inner)
        shortenColumnPath(rows, &count);
    return count;
}
