// SPDX-License-Identifier: GPL-3.0-or-later
// Where everything of a printed table page goes, computed from the page and the font alone.
#pragma once

#include <QList>
#include <QVector>

struct TableColumn;

class TablePageLayout
{
public:
    TablePageLayout() = default;
    // width and height: the printable area; fontHeight: the page font's height by its metrics.
    TablePageLayout(int width, int height, int fontHeight, int rowCount, int columnCount,
                    const QList<TableColumn *> &columns);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int rowHeight() const { return m_rowHeight; }
    int footer() const { return m_height - m_rowHeight; }
    int columnCount() const { return m_columnCount; }
    int pageCount() const { return m_pages; }
    // The table row at the top of page (from 0), and how many rows that page holds.
    int firstRow(int page) const { return page * m_perPage; }
    int rowsOn(int page) const;
    int left(int column) const { return m_left.at(column); }
    int right() const { return m_width - 30; }
    // The last column takes what the truncated widths leave up to the right edge.
    int columnWidth(int column) const;

private:
    int m_width = 0;
    int m_height = 0;
    int m_rowHeight = 0;
    int m_rowCount = 0;
    int m_columnCount = 0;
    int m_perPage = 1;
    int m_pages = 0;
    QVector<int> m_left;
};
