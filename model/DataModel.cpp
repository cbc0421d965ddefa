// SPDX-License-Identifier: GPL-3.0-or-later
// The recorded readings as a six-column table, one row per recorded reading.
#include "DataModel.h"

#include "DmmData.h"
#include "TableColumn.h"

#include <QMutexLocker>
#include <QTimer>
#include <utility>

// Serves packed readings as table cells and keeps two counts apart: rows stored and rows announced
// to the views. Row counts and cell lookups go by the announced count, so a stored row stays
// invisible until its insertion is announced. Single rows are announced as they are appended,
// while bulk rows go out in slices driven by a zero-interval timer. Appending or removing rows
// first announces whatever still waits; that step locks the mutex itself, so it must come before
// the caller's own lock.
DataModel::DataModel(const QList<TableColumn *> &columns, QObject *parent)
    : QAbstractTableModel(parent), sliceTimer(new QTimer(this)), columns(columns)
{
    sliceTimer->setInterval(0);
    connect(sliceTimer, &QTimer::timeout, this, &DataModel::showSlice);
}

DataModel::~DataModel()
{
    QMutexLocker lock(&mutex);
    rows.clear();
}

int DataModel::rowCount(const QModelIndex &) const
{
    return shown;
}

int DataModel::columnCount(const QModelIndex &) const
{
    return columns.size();
}

QVariant DataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columns.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == PreciseTimeRole && index.column() == TimeColumn)
        return rows.stampText(index.row(), true);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0:
        // Taken from the position, not stored, so later rows are renumbered after a removal.
        return index.row() + 1;
    case 1:
        return rows.stampText(index.row());
    case 2:
        return rows.function(index.row());
    case 3:
        return rows.range(index.row());
    case 4:
        return rows.valueText(index.row());
    case 5:
        return rows.unit(index.row());
    default:
        return QVariant();
    }
}

QVariant DataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 &&
        section < columns.size())
        return columns.at(section)->title;
    return QVariant();
}

bool DataModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Only existing rows are announced and removed, so views never see phantom rows.
    showAll();
    if (row < 0 || row > rowCount() - 1 || count < 1 || parent.isValid())
        return false;
    // The range is cut at the table's end: with 10 rows, row 8 and count 5 give last = 9, and two
    // rows go.
    const int last = qMin(row + count, rowCount()) - 1;
    QMutexLocker lock(&mutex);
    beginRemoveRows(parent, row, last);
    rows.erase(row, last - row + 1);
    shown = rows.size();
    endRemoveRows();
    return true;
}

Qt::ItemFlags DataModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index);
}

void DataModel::append(const DmmData *data)
{
    appendRow(*data);
    delete data;
}

void DataModel::appendRow(const DmmData &data)
{
    // With rows still waiting, the new row would not land at the announced position, and setting
    // shown to the full size would skip them unannounced.
    showAll();
    QMutexLocker lock(&mutex);
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    rows.append(data.dateTime(), data.function(), data.range(), data.valueText(), data.unit());
    shown = rows.size();
    endInsertRows();
}

void DataModel::appendRows(PackedReadings &&newRows)
{
    if (newRows.isEmpty())
        return;
    showAll();
    {
        QMutexLocker lock(&mutex);
        rows.append(std::move(newRows));
    }
    // The first slice is shown within this call, so a small recording emits rowsShown() before it
    // returns.
    showSlice();
}

void DataModel::showSlice()
{
    if (!showingRows()) {
        sliceTimer->stop();
        return;
    }
    {
        QMutexLocker lock(&mutex);
        // For 600000 rows in an empty table the slices end at rows 249999, 499999 and 599999.
        const int last = qMin(shown + rowsPerSlice, rows.size()) - 1;
        beginInsertRows(QModelIndex(), shown, last);
        shown = last + 1;
        endInsertRows();
    }
    if (showingRows()) {
        sliceTimer->start();
    } else {
        sliceTimer->stop();
        // Emitted after the lock is released, so a slot may change the model without blocking on
        // the mutex.
        emit rowsShown();
    }
}

void DataModel::showAll()
{
    if (!showingRows())
        return;
    sliceTimer->stop();
    {
        QMutexLocker lock(&mutex);
        beginInsertRows(QModelIndex(), shown, rows.size() - 1);
        shown = rows.size();
        endInsertRows();
    }
    emit rowsShown();
}

void DataModel::clear()
{
    if (rows.isEmpty())
        return;
    // Noted before both counts drop to zero, when the waiting rows could no longer be told.
    const bool waiting = showingRows();
    sliceTimer->stop();
    {
        QMutexLocker lock(&mutex);
        // Views are told only of rows they know; with none announced there is no valid range to
        // remove.
        if (shown > 0)
            beginRemoveRows(QModelIndex(), 0, shown - 1);
        rows.clear();
        const bool announced = shown > 0;
        shown = 0;
        if (announced)
            endRemoveRows();
    }
    if (waiting)
        emit rowsShown();
}

std::unique_ptr<DataModel> DataModel::copy() const
{
    auto copy = std::make_unique<DataModel>(columns);
    copy->rows = rows;
    // Rows still waiting for their slice are not in the table yet.
    if (showingRows())
        copy->rows.erase(shown, rows.size() - shown);
    // Equals the trimmed row count, so the copy has nothing waiting and needs no timer.
    copy->shown = shown;
    return copy;
}
