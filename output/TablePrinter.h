// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the record table as paginated pages for the print preview.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAbstractItemModel;
class QPrinter;
struct TableColumn;

class TablePrinter : public QObject
{
    Q_OBJECT

public:
    // The model and the column descriptors are not owned.
    explicit TablePrinter(QAbstractItemModel *model, QObject *parent = nullptr);

    void setHeading(const QString &text) { heading = text; }
    void setColumns(const QList<TableColumn *> &list) { columns = list; }

    // Runs the print preview until the user closes it.
    void preview();

public slots:
    void slotPaintRequested(QPrinter *printer);

private:
    QAbstractItemModel *tableModel;
    QString heading;
    QList<TableColumn *> columns;
};
