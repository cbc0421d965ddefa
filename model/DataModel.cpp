// The recorded readings as a six-column table; a row is the recorded reading itself.
#include "DataModel.h"

#include "DmmData.h"
#include "TableColumn.h"

#include <QMutexLocker>

DataModel::DataModel(const QList<TableColumn *> &columns, QObject *parent)
    : QAbstractTableModel(parent), columns(columns)
{
}

DataModel::~DataModel()
{
    QMutexLocker lock(&mutex);
    qDeleteAll(rows);
    rows.clear();
}

int DataModel::rowCount(const QModelIndex &) const
{
    return rows.size();
}

int DataModel::columnCount(const QModelIndex &) const
{
    return columns.size();
}

QVariant DataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size() || index.column() >= columns.size())
        return QVariant();
    const DmmData *reading = rows.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0:
        return index.row() + 1;
    case 1:
        return reading->dateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case 2:
        return reading->function();
    case 3:
        return reading->range();
    case 4:
        return reading->valueText();
    case 5:
        return reading->unit();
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
    if (row < 0 || row > rows.size() - 1 || count < 1 || parent.isValid())
        return false;
    const int last = qMin(row + count, rows.size()) - 1;
    QMutexLocker lock(&mutex);
    beginRemoveRows(parent, row, last);
    for (int i = last; i >= row; --i)
        delete rows.takeAt(i);
    endRemoveRows();
    return true;
}

Qt::ItemFlags DataModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index);
}

void DataModel::append(const DmmData *data)
{
    QMutexLocker lock(&mutex);
    const int row = rows.size();
    beginInsertRows(QModelIndex(), row, row);
    rows.append(data);
    endInsertRows();
}

void DataModel::clear()
{
    if (rows.isEmpty())
        return;
    QMutexLocker lock(&mutex);
    beginRemoveRows(QModelIndex(), 0, rows.size() - 1);
    qDeleteAll(rows);
    rows.clear();
    endRemoveRows();
}
