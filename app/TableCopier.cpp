// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C in a table copies the selected rows as tab-separated text with a header line.
#include "TableCopier.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTableView>
#include <map>

TableCopier::TableCopier(QTableView *table) : QObject(table), m_table(table)
{
    table->installEventFilter(this);
}

QString TableCopier::tabSeparated(const QAbstractItemModel &model, const QItemSelection &selection)
{
    // Rows as ranges of the selection, joined where they overlap; a million selected rows
    // are a handful of ranges.
    std::map<int, int> rows; // first row -> last row
    for (const QItemSelectionRange &range : selection) {
        auto it = rows.find(range.top());
        if (it == rows.end() || it->second < range.bottom())
            rows[range.top()] = range.bottom();
    }
    const int columns = model.columnCount();
    auto cellText = [](QString text) {
        // A tab or line break inside a cell would split it.
        return text.replace(QLatin1Char('\t'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
    };
    QString text;
    for (int column = 0; column < columns; ++column) {
        text += cellText(model.headerData(column, Qt::Horizontal).toString());
        text += column + 1 < columns ? QLatin1Char('\t') : QLatin1Char('\n');
    }
    int next = 0; // the first row not yet written
    for (const auto &range : rows) {
        for (int row = qMax(range.first, next); row <= range.second; ++row) {
            for (int column = 0; column < columns; ++column) {
                text += cellText(model.index(row, column).data().toString());
                text += column + 1 < columns ? QLatin1Char('\t') : QLatin1Char('\n');
            }
        }
        next = qMax(next, range.second + 1);
    }
    return text;
}

bool TableCopier::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        if (m_table->model() && m_table->selectionModel() &&
            m_table->selectionModel()->hasSelection())
            QApplication::clipboard()->setText(
                tabSeparated(*m_table->model(), m_table->selectionModel()->selection()));
        return true;
    }
    return QObject::eventFilter(watched, event);
}
