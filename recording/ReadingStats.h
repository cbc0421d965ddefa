// SPDX-License-Identifier: GPL-3.0-or-later
// Running statistics per function and base unit, in constant memory.
#pragma once

#include "RunningStats.h"

#include <QString>
#include <QVector>

struct Reading;

class ReadingStats
{
public:
    struct Series
    {
        QString function;
        QString unit; // the base unit, which every figure is in
        RunningStats values;
        qint64 firstMs = 0;
        int firstOffset = 0;
        qint64 lastMs = 0;
        int lastOffset = 0;
    };

    // Readings without a finite value (overload) are left out.
    void add(const Reading &reading);
    const QVector<Series> &series() const { return m_series; }
    // A table with a header line, one line per function and base unit; figures with an SI
    // prefix.
    QString table() const;

private:
    QVector<Series> m_series; // in order of first appearance
    int m_last = -1;          // the series of the previous reading, the likely next one
};
