// SPDX-License-Identifier: GPL-3.0-or-later
// The record table's column widths.
#include "RecordTableSizer.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTableView>

RecordTableSizer::RecordTableSizer(QTableView *view) : QObject(view), view(view)
{
    // The widths were chosen for one font; in another a column grows until its header and the
    // widest text it shows (a six-digit row number, the time stamp, the meter's texts) fit.
    const QList<QPair<int, QStringList>> widths = {
        {50, {QStringLiteral("000000")}},
        {130, {QStringLiteral("0000-00-00 00:00:00")}},
        {60, {QStringLiteral("Period"), QStringLiteral("AC V")}},
        {50, {QStringLiteral("600mV"), QStringLiteral("600kΩ"), QStringLiteral("600kHz")}},
        {60, {QStringLiteral("-10.448")}},
        {50, {QStringLiteral("kΩ"), QStringLiteral("MHz")}},
    };
    QHeaderView *header = view->horizontalHeader();
    for (int column = 0; column < widths.size(); ++column) {
        int width = qMax(widths[column].first, header->sectionSizeHint(column));
        for (const QString &text : widths[column].second)
            width = qMax(width, cellWidth(view, text));
        view->setColumnWidth(column, width);
    }
    digits = 6;
    connect(view->model(), &QAbstractItemModel::rowsInserted, this, &RecordTableSizer::fitRows);
    fitView();
}

int RecordTableSizer::cellWidth(const QTableView *view, const QString &text)
{
    // The text in the view's font, the margins the style puts on either side of an item's
    // text, and the grid line.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int grid = view->showGrid() ? 1 : 0;
    return view->fontMetrics().horizontalAdvance(text) + 2 * margin + grid;
}

void RecordTableSizer::fitRows(const QModelIndex &, int first)
{
    // The first rows give the row header its width.
    if (first == 0)
        fitView();
    const int needed = QString::number(view->model()->rowCount()).size();
    if (needed <= digits)
        return;
    digits = needed;
    const int width = cellWidth(view, QString(digits, QLatin1Char('0')));
    if (width > view->columnWidth(0)) {
        view->setColumnWidth(0, width);
        fitView();
    }
}

void RecordTableSizer::fitView()
{
    const int frame = 2 * view->frameWidth();
    // The row header has no sections, and no width, while the table is empty.
    const int rowHeader =
        view->verticalHeader()->isHidden() ? 0 : view->verticalHeader()->sizeHint().width();
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    view->setMinimumWidth(qMax(view->minimumWidth(),
                               view->horizontalHeader()->length() + frame + rowHeader + scrollBar));
}
