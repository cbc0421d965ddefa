// SPDX-License-Identifier: GPL-3.0-or-later
// Where everything of a printed table page goes, computed from the page and the font alone.
#include "TablePageLayout.h"

#include "TableColumn.h"

#include <QtGlobal>

TablePageLayout::TablePageLayout(int width, int height, int fontHeight, int rowCount,
                                 int columnCount, const QList<TableColumn *> &columns)
    : m_width(width), m_height(height), m_rowHeight(fontHeight + fontHeight / 2),
      m_rowCount(rowCount), m_columnCount(columnCount), m_left(columnCount + 1)
{
    // A page too small for a data row below the header still prints one row per page.
    m_perPage = m_rowHeight > 0 ? qMax(1, (height - 6 * m_rowHeight) / m_rowHeight) : 1;
    m_pages = rowCount / m_perPage + (rowCount % m_perPage ? 1 : 0);

    int weights = 0;
    for (int i = 0; i < columnCount && i < columns.size(); ++i)
        weights += columns.at(i)->width;
    const double unit = weights > 0 ? double(width - 60) / weights : 0.0;
    m_left[0] = 30;
    for (int i = 0; i < columnCount; ++i) {
        const int weight = i < columns.size() ? columns.at(i)->width : 0;
        m_left[i + 1] = m_left[i] + int(weight * unit);
    }
}

int TablePageLayout::rowsOn(int page) const
{
    return qBound(0, m_rowCount - firstRow(page), m_perPage);
}

int TablePageLayout::columnWidth(int column) const
{
    return (column == m_columnCount - 1 ? right() : m_left.at(column + 1)) - m_left.at(column);
}
