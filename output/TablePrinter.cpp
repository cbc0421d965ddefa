// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the record table as paginated pages, one page at a time, for the preview and printing.
#include "TablePrinter.h"

#include "TableColumn.h"
#include "TablePageLayout.h"
#include "TablePreviewDialog.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QVector>

namespace {

// Turns a cell's value into the text that paintPage draws. Numbers of every listed type go through
// a 64-bit integer, so a double prints without decimals and a char as its code, not as a letter.
QString cellText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toLongLong());
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return value.toString();
    }
}

} // namespace

TablePrinter::TablePrinter(QAbstractItemModel *model, QObject *parent)
    : QObject(parent), tableModel(model)
{
}

void TablePrinter::preview()
{
    TablePreviewDialog dialog(this);
    dialog.exec();
}

QFont TablePrinter::pageFont()
{
    // The default font brings the application's text size; only the family is replaced.
    QFont font;
    font.setFamily(QStringLiteral("SimSun"));
    return font;
}

QString TablePrinter::printedAt(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

TablePageLayout TablePrinter::layoutFor(const QRect &printable, QPaintDevice *device) const
{
    // Measured for device, because the same font has more pixels to a row at a higher resolution.
    // The row and column counts are those of this moment.
    const QFontMetrics metrics(pageFont(), device);
    return TablePageLayout(printable.width(), printable.height(), metrics.height(),
                           tableModel->rowCount(), tableModel->columnCount(), columns);
}

// Lays the page out in steps of the row height: heading in steps 0 to 2, time in 3, column titles
// in 4, data from 5 on. With a row height of 20 the titles start at 80 and the first data row at
// 100.
void TablePrinter::paintPage(QPainter *painter, const TablePageLayout &layout, int page,
                             const QString &printedAt) const
{
    const int rowHeight = layout.rowHeight();
    const int width = layout.width();
    const int columnCount = layout.columnCount();
    const int right = layout.right();
    const int count = layout.rowsOn(page);
    const QFontMetrics metrics = painter->fontMetrics();

    int w = metrics.horizontalAdvance(heading);
    // Centred: a heading 200 wide on a width of 1000 starts at 400.
    painter->drawText(QRect((width - w) / 2, 0, w, 3 * rowHeight), Qt::AlignCenter, heading);
    w = metrics.horizontalAdvance(printedAt);
    painter->drawText(QRect(width - w - 30, 3 * rowHeight, w, rowHeight - 3), Qt::AlignCenter,
                      printedAt);
    // page counts from 0, the printed number from 1.
    const QString counter = QStringLiteral("%1/%2").arg(page + 1).arg(layout.pageCount());
    w = metrics.horizontalAdvance(counter);
    painter->drawText(QRect(width - w - 30, layout.footer(), w, rowHeight), Qt::AlignCenter,
                      counter);

    painter->drawLine(30, 4 * rowHeight, right, 4 * rowHeight);
    painter->drawLine(30, 5 * rowHeight, right, 5 * rowHeight);
    for (int i = 0; i < columnCount; ++i)
        painter->drawText(QRect(layout.left(i), 4 * rowHeight, layout.columnWidth(i), rowHeight),
                          Qt::AlignCenter, tableModel->headerData(i, Qt::Horizontal).toString());
    // The column lines end where the last row's underline lies: 10 rows of height 20 give (10 + 5)
    // * 20 = 300.
    const int bottom = (count + 5) * rowHeight;
    for (int i = 0; i < columnCount; ++i)
        painter->drawLine(layout.left(i), 4 * rowHeight, layout.left(i), bottom);
    // The loop draws only left edges, so the table's right edge needs a line of its own.
    painter->drawLine(right, 4 * rowHeight, right, bottom);

    // Collected here and drawn with one call after the texts.
    QVector<QLine> rules;
    rules.reserve(count);
    int row = layout.firstRow(page);
    for (int k = 0; k < count; ++k, ++row) {
        const int y = (5 + k) * rowHeight;
        for (int i = 0; i < columnCount; ++i)
            painter->drawText(QRect(layout.left(i), y, layout.columnWidth(i), rowHeight),
                              Qt::AlignHCenter | Qt::AlignBottom,
                              cellText(tableModel->index(row, i).data()));
        // Underlines the whole row, from the first column to the right edge.
        rules.append(QLine(layout.left(0), y + rowHeight, right, y + rowHeight));
    }
    painter->drawLines(rules);
}

// Paints every page in one go, without the page range, progress or cancelling that TablePrintJob
// offers.
void TablePrinter::slotPaintRequested(QPrinter *printer)
{
    const TablePageLayout layout =
        layoutFor(printer->pageRect(QPrinter::DevicePixel).toRect(), printer);
    QPainter painter;
    // On this return the painter's destructor ends what begin may have started.
    if (!painter.begin(printer) || layout.pageCount() == 0)
        return;
    painter.setFont(pageFont());
    // The job's own time, the same on every page.
    const QString time = printedAt(QDateTime::currentDateTime());
    for (int page = 0; page < layout.pageCount(); ++page) {
        paintPage(&painter, layout, page, time);
        // No new page after the last one, which would print blank.
        if (page < layout.pageCount() - 1)
            printer->newPage();
    }
    painter.end();
}
