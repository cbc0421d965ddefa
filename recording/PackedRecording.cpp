// SPDX-License-Identifier: GPL-3.0-or-later
// A whole recording in the packed form the table and the charts keep, built where it is read.
#include "PackedRecording.h"

#include "FunctionCodes.h"
#include "Reading.h"

#include <QLatin1String>
#include <thread>
#include <utility>

int PackedRecording::chartOf(const Reading &reading, int functionCode)
{
    return functionCode == FunctionCodes::dualDisplay && reading.coupling != QLatin1String("AC")
               ? 1
               : 0;
}

void PackedRecording::add(const Reading &reading, int functionCode)
{
    // The time as the clock showed it where it was recorded.
    rows.append(reading.msecsSinceEpoch, reading.utcOffsetSeconds, reading.function, reading.range,
                reading.valueText, reading.unit);
    // A chart point names no range.
    const int chart = chartOf(reading, functionCode);
    points[size_t(chart)].append(reading.msecsSinceEpoch, reading.utcOffsetSeconds,
                                 reading.function, QString(), reading.valueText, reading.unit);
    values[size_t(chart)].append(reading.value);
}

void PackedRecording::append(PackedRecording &&other)
{
    // The rows of a long part join beside the points.
    std::thread joinRows;
    if (!rows.isEmpty() && other.rows.size() >= joinedBesideFrom)
        joinRows = std::thread([this, &other] { rows.append(std::move(other.rows)); });
    else
        rows.append(std::move(other.rows));
    for (size_t chart = 0; chart < points.size(); ++chart) {
        points[chart].append(std::move(other.points[chart]));
        if (values[chart].isEmpty())
            values[chart].swap(other.values[chart]);
        else
            values[chart] += other.values[chart];
        other.values[chart] = QVector<double>();
    }
    if (joinRows.joinable())
        joinRows.join();
}
