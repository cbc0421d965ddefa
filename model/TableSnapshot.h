// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of a table model's display values, taken in slices, readable from any thread.
#pragma once

#include <QAbstractTableModel>
#include <QVariant>
#include <QVector>

class TableSnapshot : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Copies the source's rows as they are now; rows the source gains later are not taken,
    // rows it is about to lose or a reset are copied before they go.
    explicit TableSnapshot(const QAbstractItemModel &source, QObject *parent = nullptr);

    // Copies further rows for about maxMilliseconds; true once the copying is over: every
    // row is copied, or the source was destroyed before it gave them all. From then on the
    // snapshot no longer looks at its source and never changes again.
    bool copy(int maxMilliseconds);
    // The source was destroyed before its rows were copied: the snapshot is incomplete.
    bool lost() const { return sourceLost; }
    // Rows copied so far, and rows to copy in all.
    int copiedRows() const { return copied; }
    int totalRows() const { return rows; }

    // Lets go of every copied value, from whichever thread read them: a million rows take a
    // while to free. The snapshot is empty afterwards.
    void release();

    // The rows copied so far, with their display values; every other role is empty.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void detach();
    // Copies the rows up to end, not included.
    void copyRows(int end);

    const QAbstractItemModel *source;
    int rows;
    int columns;
    int copied = 0;
    bool sourceLost = false;
    // Row after row.
    QVector<QVariant> values;
};
