// SPDX-License-Identifier: GPL-3.0-or-later
// Reduces a left-to-right polyline to at most nine vertices per pixel column.
#include "PolylineReducer.h"

void PolylineReducer::append(int x, int y)
{
    if (m_count > 0 && x != m_x)
        flushColumn(false);

    const int at = m_count++;
    ColumnVertices &c = m_column;
    if (at == 0) {
        m_x = x;
        c = ColumnVertices();
        c.first = c.top = c.last = {0, y};
        m_bottomRow = y;
        m_changed = false;
        return;
    }

    if (at == 1)
        c.afterFirst = {1, y};
    c.beforeLast = c.last;
    if (y != c.last.row) {
        // The line reached the row it leaves now where it made the change before.
        c.arrival = m_changed ? c.beforeLastChange : ColumnVertex();
        c.beforeLastChange = c.last;
        if (!m_changed) {
            m_changed = true;
            c.second = {at, y};
        }
    }
    if (y < c.top.row)
        c.top = {at, y};
    // The bottom is the first vertex on the column's largest row from the second one on.
    if (y > m_bottomRow) {
        m_bottomRow = y;
        c.bottom = m_changed ? ColumnVertex{at, y} : ColumnVertex();
    } else if (y == m_bottomRow && m_changed && c.bottom.index < 0) {
        c.bottom = {at, y};
    }
    c.last = {at, y};
}

QPolygon PolylineReducer::take()
{
    flushColumn(true);
    QPolygon result;
    result.swap(m_vertices);
    return result;
}

void PolylineReducer::flushColumn(bool lastColumn)
{
    if (m_count == 0)
        return;
    int rows[ColumnVertices::maxKept];
    const int count = m_column.keptRows(m_vertices.isEmpty(), lastColumn, rows);
    for (int i = 0; i < count; ++i)
        m_vertices.append(QPoint(m_x, rows[i]));
    m_count = 0;
}
