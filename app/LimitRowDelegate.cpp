// SPDX-License-Identifier: GPL-3.0-or-later
// Marks the record table's rows whose reading lies outside the limits.
#include "LimitRowDelegate.h"

#include "LimitWatch.h"
#include "SiUnit.h"

#include <limits>

LimitRowDelegate::LimitRowDelegate(const LimitWatch *limits, int valueColumn, int unitColumn,
                                   QObject *parent)
    : QStyledItemDelegate(parent), m_limits(limits), m_valueColumn(valueColumn),
      m_unitColumn(unitColumn)
{
}

void LimitRowDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_limits->limits().isSet())
        return;
    const QString text = index.sibling(index.row(), m_valueColumn).data().toString().trimmed();
    const QString unit = index.sibling(index.row(), m_unitColumn).data().toString();
    bool number = false;
    double value = text.toDouble(&number);
    if (number) {
        double factor = 1.0;
        QString base;
        SiUnit::split(unit, &factor, &base);
        value *= factor;
    } else {
        // A text that is no number is an overload, beyond the limit on its side.
        value = text.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                  : std::numeric_limits<double>::infinity();
    }
    if (m_limits->isOutside(value, text, unit))
        option->backgroundBrush = QColor(255, 205, 205);
}
