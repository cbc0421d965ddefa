// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the record table as paginated pages, one page at a time, for the preview and printing.
#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QString>

class QAbstractItemModel;
class QDateTime;
class QPaintDevice;
class QPainter;
class QPrinter;
class QRect;
class TablePageLayout;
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

    QAbstractItemModel *model() const { return tableModel; }
    // Everything on the page is written in this font.
    static QFont pageFont();
    // The "printed at" line of a job that starts at time.
    static QString printedAt(const QDateTime &time);
    // The pages of the table as it is now on a printable area of device's.
    TablePageLayout layoutFor(const QRect &printable, QPaintDevice *device) const;
    // Paints one page in the printable area's coordinates; painter already carries pageFont().
    void paintPage(QPainter *painter, const TablePageLayout &layout, int page,
                   const QString &printedAt) const;

public slots:
    void slotPaintRequested(QPrinter *printer);

private:
    QAbstractItemModel *tableModel;
    QString heading;
    QList<TableColumn *> columns;
};
