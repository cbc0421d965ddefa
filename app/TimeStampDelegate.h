// SPDX-License-Identifier: GPL-3.0-or-later
// The record table's time column: marked with its row like every cell, and with the
// milliseconds of each time stamp when they are asked for.
#pragma once

#include "LimitRowDelegate.h"

class TimeStampDelegate : public LimitRowDelegate
{
    Q_OBJECT

public:
    TimeStampDelegate(const LimitWatch *limits, QObject *parent = nullptr);

    void setMilliseconds(bool on) { m_milliseconds = on; }
    bool milliseconds() const { return m_milliseconds; }
    // The text a cell of the time column shows.
    QString shownText(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    bool m_milliseconds = false;
};
