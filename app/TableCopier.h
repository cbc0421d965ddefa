// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C in a table copies the selected rows as tab-separated text with a header line.
#pragma once

#include <QObject>
#include <QString>

class QAbstractItemModel;
class QItemSelection;
class QTableView;

class TableCopier : public QObject
{
    Q_OBJECT

public:
    // Takes over the table's copy key; the copier belongs to the table.
    explicit TableCopier(QTableView *table);

    // The header line and every row that the selection touches, in the table's order, each
    // line ending in a line feed; spreadsheets paste it into cells.
    static QString tabSeparated(const QAbstractItemModel &model, const QItemSelection &selection);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *m_table;
};
