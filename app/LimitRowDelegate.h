// SPDX-License-Identifier: GPL-3.0-or-later
// Marks the record table's rows whose reading lies outside the limits.
#pragma once

#include <QStyledItemDelegate>

class LimitWatch;

class LimitRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // valueColumn and unitColumn: where the table shows the display's text and unit.
    LimitRowDelegate(const LimitWatch *limits, int valueColumn, int unitColumn,
                     QObject *parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const LimitWatch *m_limits;
    int m_valueColumn;
    int m_unitColumn;
};
