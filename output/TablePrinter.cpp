// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the record table as paginated pages for the print preview.
#include "TablePrinter.h"

#include "TableColumn.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QVector>

namespace {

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
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint);
    // Without a window manager, or with one that declines to maximise, the dialog would
    // open at its small size hint: it covers most of the screen in any case, and the zoom
    // shows a whole page.
    const QWidget *active = QApplication::activeWindow();
    if (const QScreen *screen =
            active && active->screen() ? active->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        dialog.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                               available.size() * 0.9, available));
    }
    dialog.setWindowState(Qt::WindowMaximized);
    if (auto *fitPage = dialog.findChild<QAction *>(QStringLiteral("fitPageAction")))
        fitPage->trigger();
    connect(&dialog, SIGNAL(paintRequested(QPrinter *)), this,
            SLOT(slotPaintRequested(QPrinter *)));
    dialog.exec();
}

void TablePrinter::slotPaintRequested(QPrinter *printer)
{
    const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
    const int width = page.width();
    const int height = page.height();
    const int rows = tableModel->rowCount();
    const int columnCount = tableModel->columnCount();

    QPainter painter;
    if (!painter.begin(printer))
        return;
    QFont font = painter.font();
    font.setFamily(QStringLiteral("SimSun"));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int rowHeight = metrics.height() + metrics.height() / 2;
    const int footer = height - rowHeight;

    // A page too small for a data row below the header still prints one row per page.
    const int perPage = qMax(1, (height - 6 * rowHeight) / rowHeight);
    const int pages = rows / perPage + (rows % perPage ? 1 : 0);
    if (pages == 0) {
        painter.end();
        return;
    }

    int weights = 0;
    for (int i = 0; i < columnCount && i < columns.size(); ++i)
        weights += columns.at(i)->width;
    const double unit = weights > 0 ? double(width - 60) / weights : 0.0;
    QVector<int> left(columnCount + 1);
    left[0] = 30;
    for (int i = 0; i < columnCount; ++i) {
        const int weight = i < columns.size() ? columns.at(i)->width : 0;
        left[i + 1] = left[i] + int(weight * unit);
    }
    const int right = width - 30;
    auto columnWidth = [&](int i) {
        return (i == columnCount - 1 ? right : left[i + 1]) - left[i];
    };

    int row = 0;
    for (int p = 0; p < pages; ++p) {
        const int count = qMin(perPage, rows - row);

        int w = metrics.horizontalAdvance(heading);
        painter.drawText(QRect((width - w) / 2, 0, w, 3 * rowHeight), Qt::AlignCenter, heading);
        const QString date =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        w = metrics.horizontalAdvance(date);
        painter.drawText(QRect(width - w - 30, 3 * rowHeight, w, rowHeight - 3), Qt::AlignCenter,
                         date);
        const QString counter = QStringLiteral("%1/%2").arg(p + 1).arg(pages);
        w = metrics.horizontalAdvance(counter);
        painter.drawText(QRect(width - w - 30, footer, w, rowHeight), Qt::AlignCenter, counter);

        painter.drawLine(30, 4 * rowHeight, right, 4 * rowHeight);
        painter.drawLine(30, 5 * rowHeight, right, 5 * rowHeight);
        for (int i = 0; i < columnCount; ++i)
            painter.drawText(QRect(left[i], 4 * rowHeight, columnWidth(i), rowHeight),
                             Qt::AlignCenter, tableModel->headerData(i, Qt::Horizontal).toString());
        const int bottom = (count + 5) * rowHeight;
        for (int i = 0; i < columnCount; ++i)
            painter.drawLine(left[i], 4 * rowHeight, left[i], bottom);
        painter.drawLine(right, 4 * rowHeight, right, bottom);

        QVector<QLine> rules;
        for (int k = 0; k < count; ++k, ++row) {
            const int y = (5 + k) * rowHeight;
            for (int i = 0; i < columnCount; ++i)
                painter.drawText(QRect(left[i], y, columnWidth(i), rowHeight),
                                 Qt::AlignHCenter | Qt::AlignBottom,
                                 cellText(tableModel->index(row, i).data()));
            // Underlines the whole row, from the first column to the right edge.
            rules.append(QLine(left[0], y + rowHeight, right, y + rowHeight));
        }
        painter.drawLines(rules);

        if (p < pages - 1)
            printer->newPage();
    }
    painter.end();
}
