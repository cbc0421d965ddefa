// SPDX-License-Identifier: GPL-3.0-or-later
// The recorded readings as a six-column table, one row per recorded reading.
#pragma once

#include "PackedReadings.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMutex>
#include <memory>

class DmmData;
class QTimer;
struct TableColumn;

class DataModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The columns in the order the window's descriptors give them.
    enum Column { NumberColumn, TimeColumn, FunctionColumn, RangeColumn, ValueColumn, UnitColumn };
    // The time column's text with its milliseconds, for a view that shows them; the display
    // text, which every export writes, keeps whole seconds.
    static constexpr int PreciseTimeRole = Qt::UserRole;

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

    // Takes ownership of the reading: keeps what the table shows and releases the rest.
    void append(const DmmData *data);
    // The same, where the reading goes on to another owner.
    void appendRow(const DmmData &data);
    // A whole recording read from a file; newRows is empty afterwards. The rows are announced
    // to the views in slices, one per turn of the event loop: a million rows announced at
    // once hold the window for a tenth of a second. rowsShown() follows the last slice.
    void appendRows(PackedReadings &&newRows);
    void clear();
    // True while rows wait to be announced.
    bool showingRows() const { return shown < rows.size(); }
    // The rows as they are now, in a model of their own that another thread may read: a
    // recording's packed rows are copied at once, whatever their number.
    std::unique_ptr<DataModel> copy() const;

    static constexpr int rowsPerSlice = 250000;

signals:
    // No rows wait to be announced any more: all are shown, or they were cleared.
    void rowsShown();

private:
    void showSlice();
    // Announces what waits at once, before rows change otherwise.
    void showAll();

    // A reading object carries far more than its cells, and a long recording keeps a row for
    // every reading: only what the table shows is kept, packed.
    PackedReadings rows;
    // The rows announced to the views; those after them wait for their slice.
    int shown = 0;
    QTimer *sliceTimer;
    QList<TableColumn *> columns;
    QMutex mutex;
};
