// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of a table model's display values, taken in slices.
#include "TableSnapshot.h"

#include <QElapsedTimer>

TableSnapshot::TableSnapshot(const QAbstractItemModel &source, QObject *parent)
    : QAbstractTableModel(parent), source(&source), rows(source.rowCount()),
      columns(source.columnCount())
{
    values.reserve(rows * columns);
    // Rows about to be removed are still there to be read: the rest are copied at once, so the
    // export writes the table as it was when it began, whatever happens to the table meanwhile.
    const auto takeTheRest = [this] {
        copyRows(rows);
        detach();
    };
    connect(&source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, takeTheRest](const QModelIndex &, int first) {
                if (first < rows)
                    takeTheRest();
            });
    connect(&source, &QAbstractItemModel::modelAboutToBeReset, this, takeTheRest);
    connect(&source, &QAbstractItemModel::destroyed, this, [this] {
        sourceLost = copied < rows;
        this->source = nullptr;
    });
    if (rows == 0)
        detach();
}

bool TableSnapshot::copy(int maxMilliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // Rows go in small batches between looks at the clock, which costs more than a cell.
    constexpr int Batch = 256;
    while (source && copied < rows) {
        copyRows(qMin(rows, copied + Batch));
        if (clock.elapsed() >= maxMilliseconds)
            break;
    }
    if (copied == rows)
        detach();
    return copied == rows || sourceLost;
}

void TableSnapshot::copyRows(int end)
{
    if (!source)
        return;
    for (; copied < end; ++copied) {
        for (int column = 0; column < columns; ++column)
            values.append(source->index(copied, column).data());
    }
}

void TableSnapshot::detach()
{
    if (source)
        disconnect(source, nullptr, this, nullptr);
    source = nullptr;
}

void TableSnapshot::release()
{
    detach();
    copied = 0;
    rows = 0;
    QVector<QVariant>().swap(values);
}

int TableSnapshot::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : copied;
}

int TableSnapshot::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns;
}

QVariant TableSnapshot::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= copied ||
        index.column() >= columns)
        return QVariant();
    return values.at(index.row() * columns + index.column());
}
