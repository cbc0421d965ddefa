// SPDX-License-Identifier: GPL-3.0-or-later
// A whole recording in the packed form the table and the charts keep, built where it is read.
#include "PackedRecording.h"

#include "FunctionCodes.h"
#include "Reading.h"

#include <QLatin1String>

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
