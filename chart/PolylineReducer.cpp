// SPDX-License-Identifier: GPL-3.0-or-later
// Reduces a left-to-right polyline to at most eight vertices per pixel column.
#include "PolylineReducer.h"

#include <algorithm>

void PolylineReducer::append(int x, int y)
{
    if (m_count > 0 && x != m_x)
        flushColumn(false);

    const int at = m_count++;
    if (at == 0) {
        m_x = x;
        m_firstY = m_lastY = y;
        m_changed = false;
        m_min = m_max = {0, y};
        m_maxAfterChange = false;
        return;
    }

    if (at == 1)
        m_secondY = y;
    m_beforeLastY = m_lastY;
    if (y != m_lastY) {
        m_arrival = m_changed ? m_beforeLastChange : Vertex{-1, 0};
        m_beforeLastChange = {at - 1, m_lastY};
        if (!m_changed) {
            m_changed = true;
            m_second = {at, y};
        }
    }
    if (y < m_min.y)
        m_min = {at, y};
    // A largest vertex met after the first row can be a turning point; prefer it.
    if (y > m_max.y || (y == m_max.y && m_changed && !m_maxAfterChange)) {
        m_max = {at, y};
        m_maxAfterChange = m_changed;
    }
    m_lastY = y;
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

    Vertex kept[9];
    int n = 0;
    kept[n++] = {0, m_firstY};
    if (m_vertices.isEmpty() && m_count > 1)
        kept[n++] = {1, m_secondY};
    if (lastColumn && m_count > 1)
        kept[n++] = {m_count - 2, m_beforeLastY};
    if (lastColumn && m_changed && m_arrival.at >= 0)
        kept[n++] = m_arrival;
    if (m_changed) {
        kept[n++] = m_second;
        kept[n++] = m_beforeLastChange;
    }
    kept[n++] = m_min;
    kept[n++] = m_max;
    kept[n++] = {m_count - 1, m_lastY};
    std::sort(kept, kept + n, [](const Vertex &a, const Vertex &b) { return a.at < b.at; });

    int previousAt = -1;
    for (int i = 0; i < n; ++i) {
        if (kept[i].at == previousAt)
            continue;
        previousAt = kept[i].at;
        m_vertices.append(QPoint(m_x, kept[i].y));
    }
    m_count = 0;
}
