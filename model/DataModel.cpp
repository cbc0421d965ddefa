// SPDX-License-Identifier: GPL-3.0-or-later
// The recorded readings as a six-column table, one row per recorded reading.
#include "DataModel.h"

#include "DmmData.h"
#include "TableColumn.h"

#include <QMutexLocker>

namespace {

const QString stampFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

void putDigits(QChar *out, int number, int width)
{
    for (int i = width - 1; i >= 0; --i, number /= 10)
        out[i] = QLatin1Char(char('0' + number % 10));
}

// An export asks for every row's time stamp, and QDateTime::toString parses its format
// anew at each call; the fixed layout is written digit by digit instead.
QString stampText(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    if (!date.isValid() || date.year() < 1 || date.year() > 9999 || !time.isValid())
        return dateTime.toString(stampFormat);
    QString text(19, QLatin1Char('-'));
    QChar *out = text.data();
    putDigits(out, date.year(), 4);
    putDigits(out + 5, date.month(), 2);
    putDigits(out + 8, date.day(), 2);
    out[10] = QLatin1Char(' ');
    putDigits(out + 11, time.hour(), 2);
    out[13] = QLatin1Char(':');
    putDigits(out + 14, time.minute(), 2);
    out[16] = QLatin1Char(':');
    putDigits(out + 17, time.second(), 2);
    return text;
}

} // namespace

DataModel::DataModel(const QList<TableColumn *> &columns, QObject *parent)
    : QAbstractTableModel(parent), columns(columns)
{
}

DataModel::~DataModel()
{
    QMutexLocker lock(&mutex);
    rows.clear();
}

int DataModel::rowCount(const QModelIndex &) const
{
    return int(rows.size());
}

int DataModel::columnCount(const QModelIndex &) const
{
    return columns.size();
}

QVariant DataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columns.size())
        return QVariant();
    const Row &row = rows[size_t(index.row())];
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0:
        return index.row() + 1;
    case 1:
        return stampText(row.dateTime);
    case 2:
        return row.function;
    case 3:
        return row.range;
    case 4:
        return row.valueText;
    case 5:
        return row.unit;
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
    if (row < 0 || row > rowCount() - 1 || count < 1 || parent.isValid())
        return false;
    const int last = qMin(row + count, rowCount()) - 1;
    QMutexLocker lock(&mutex);
    beginRemoveRows(parent, row, last);
    rows.erase(rows.begin() + row, rows.begin() + last + 1);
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
    QMutexLocker lock(&mutex);
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    rows.push_back({data.dateTime(), data.function(), data.range(), data.valueText(), data.unit()});
    endInsertRows();
}

void DataModel::appendRows(std::vector<Row> &&newRows)
{
    if (newRows.empty())
        return;
    QMutexLocker lock(&mutex);
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + int(newRows.size()) - 1);
    for (Row &row : newRows)
        rows.push_back(std::move(row));
    endInsertRows();
}

void DataModel::clear()
{
    if (rows.empty())
        return;
    QMutexLocker lock(&mutex);
    beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
    rows.clear();
    endRemoveRows();
}
