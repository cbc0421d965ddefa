// SPDX-License-Identifier: GPL-3.0-or-later
// The record table's column widths: wide enough for their texts, and for every row number.
#pragma once

#include <QObject>
#include <QString>

class QModelIndex;
class QTableView;

class RecordTableSizer : public QObject
{
    Q_OBJECT

public:
    // Sizes the columns of view, whose model is set, and keeps the row-number column wide
    // enough as the rows grow. The view is the parent.
    explicit RecordTableSizer(QTableView *view);

private:
    // The width a cell of view needs to show text whole.
    static int cellWidth(const QTableView *view, const QString &text);
    // Widens the row-number column when the row count gains a digit.
    void fitRows(const QModelIndex &parent, int first);
    // Makes the view at least as wide as its columns, a vertical scroll bar included, so
    // that no horizontal scroll bar is needed.
    void fitView();

    QTableView *view;
    // The number of digits column 0 has room for.
    int digits = 0;
};
