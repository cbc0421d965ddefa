// SPDX-License-Identifier: GPL-3.0-or-later
// A whole recording in the packed form the table and the charts keep, built where it is read.
#pragma once

#include "PackedReadings.h"

#include <QVector>
#include <array>

struct Reading;

// A million readings are packed on the threads that read them, a part each; the window joins
// the parts and takes the whole over without touching a reading.
struct PackedRecording
{
    // A row of the table per reading.
    PackedReadings rows;
    // A point per reading on the chart the reading goes to, with its value in the same order.
    std::array<PackedReadings, 2> points;
    std::array<QVector<double>, 2> values;

    // The chart a reading of a recording under the meter's functionCode goes to: a
    // two-measurement recording draws its AC readings on the first, the others on the second.
    static int chartOf(const Reading &reading, int functionCode);
    void add(const Reading &reading, int functionCode);
    int size() const { return rows.size(); }
};
