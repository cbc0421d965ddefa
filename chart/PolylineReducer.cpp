// Reduces a left-to-right polyline to at most four vertices per pixel column.
#include "PolylineReducer.h"

#include <QtGlobal>

void PolylineReducer::append(int x, int y)
{
    if (m_count > 0 && x != m_x)
        flushColumn();

    if (m_count == 0) {
        m_x = x;
        m_firstY = m_minY = m_maxY = y;
        m_minAt = m_maxAt = 0;
    } else if (y < m_minY) {
        m_minY = y;
        m_minAt = m_count;
    } else if (y > m_maxY) {
        m_maxY = y;
        m_maxAt = m_count;
    }
    m_lastY = y;
    ++m_count;
}

QPolygon PolylineReducer::take()
{
    flushColumn();
    QPolygon result;
    result.swap(m_vertices);
    return result;
}

void PolylineReducer::flushColumn()
{
    if (m_count == 0)
        return;

    const int lastAt = m_count - 1;
    const int earlierAt = qMin(m_minAt, m_maxAt);
    const int laterAt = qMax(m_minAt, m_maxAt);
    const int earlierY = earlierAt == m_minAt ? m_minY : m_maxY;
    const int laterY = laterAt == m_maxAt ? m_maxY : m_minY;

    m_vertices.append(QPoint(m_x, m_firstY));
    if (earlierAt > 0 && earlierAt < lastAt)
        m_vertices.append(QPoint(m_x, earlierY));
    if (laterAt > earlierAt && laterAt < lastAt)
        m_vertices.append(QPoint(m_x, laterY));
    if (lastAt > 0)
        m_vertices.append(QPoint(m_x, m_lastY));
    m_count = 0;
}
