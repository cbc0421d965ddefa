// The recorded readings as a six-column table; a row is the recorded reading itself.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QMutex>

class DmmData;
struct TableColumn;

class DataModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The model does not own the column descriptors.
    DataModel(const QList<TableColumn *> &columns, QObject *parent = nullptr);
    ~DataModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Takes ownership of the reading.
    void append(const DmmData *data);
    // Deletes every reading.
    void clear();

private:
    QList<const DmmData *> rows;
    QList<TableColumn *> columns;
    QMutex mutex;
};
