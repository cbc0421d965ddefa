// SPDX-License-Identifier: GPL-3.0-or-later
// The record table's view.
#include "RecordTableView.h"

#include "RecordRowHeader.h"

#include <QEvent>
#include <QHeaderView>

RecordTableView::RecordTableView(QWidget *parent) : QTableView(parent)
{
    setVerticalHeader(new RecordRowHeader(this));
}

void RecordTableView::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    otherChange();
    QTableView::setModel(model);
    if (!model)
        return;
    m_connections = {
        connect(model, &QAbstractItemModel::rowsInserted, this, &RecordTableView::rowsAppended),
        connect(model, &QAbstractItemModel::rowsRemoved, this, &RecordTableView::otherChange),
        connect(model, &QAbstractItemModel::rowsMoved, this, &RecordTableView::otherChange),
        connect(model, &QAbstractItemModel::columnsInserted, this, &RecordTableView::otherChange),
        connect(model, &QAbstractItemModel::columnsRemoved, this, &RecordTableView::otherChange),
        connect(model, &QAbstractItemModel::columnsMoved, this, &RecordTableView::otherChange),
        connect(model, &QAbstractItemModel::layoutChanged, this, &RecordTableView::otherChange),
        connect(model, &QAbstractItemModel::modelReset, this, &RecordTableView::otherChange),
    };
}

void RecordTableView::rowsAppended(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || last != model()->rowCount() - 1) {
        otherChange();
        return;
    }
    if (m_appendedFrom < 0 || first < m_appendedFrom)
        m_appendedFrom = first;
}

void RecordTableView::changeEvent(QEvent *event)
{
    // A new style, font or palette lays every row out anew.
    otherChange();
    QTableView::changeEvent(event);
}

void RecordTableView::doItemsLayout()
{
    const bool onlyAppended = m_onlyAppended && m_appendedFrom >= 0;
    const int first = m_appendedFrom;
    m_onlyAppended = true;
    m_appendedFrom = -1;
    if (!onlyAppended) {
        QTableView::doItemsLayout();
        return;
    }
    // Rows added below the others change none of those shown: the layout updates the scroll
    // range and headers, and only the new rows, where in sight, are painted. Where the new
    // range moves the rows (a table scrolled to its end is aligned to its last row), the
    // pixels already there move with them, as scrolling moves them.
    QWidget *area = viewport();
    const int left = horizontalHeader()->offset();
    const int above = verticalHeader()->offset();
    const bool wasDisabled = area->testAttribute(Qt::WA_UpdatesDisabled);
    area->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTableView::doItemsLayout();
    area->setAttribute(Qt::WA_UpdatesDisabled, wasDisabled);
    const int dx = left - horizontalHeader()->offset();
    const int dy = above - verticalHeader()->offset();
    if (dx || dy)
        area->scroll(isRightToLeft() ? -dx : dx, dy);
    const int top = rowViewportPosition(first);
    if (top < area->height())
        area->update(0, qMax(top, 0), area->width(), area->height() - qMax(top, 0));
}
