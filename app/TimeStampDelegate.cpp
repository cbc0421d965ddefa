// SPDX-License-Identifier: GPL-3.0-or-later
// The record table's time column: marked with its row like every cell, and with the
// milliseconds of each time stamp when they are asked for.
#include "TimeStampDelegate.h"

#include "DataModel.h"

TimeStampDelegate::TimeStampDelegate(const LimitWatch *limits, QObject *parent)
    : LimitRowDelegate(limits, DataModel::ValueColumn, DataModel::UnitColumn, parent)
{
}

QString TimeStampDelegate::shownText(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initStyleOption(&option, index);
    return option.text;
}

void TimeStampDelegate::initStyleOption(QStyleOptionViewItem *option,
                                        const QModelIndex &index) const
{
    LimitRowDelegate::initStyleOption(option, index);
    // The model's display text keeps whole seconds: it is what every export writes.
    if (m_milliseconds)
        option->text = index.data(DataModel::PreciseTimeRole).toString();
}
