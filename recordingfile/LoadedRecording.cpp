// SPDX-License-Identifier: GPL-3.0-or-later
// A recording read from a file: its readings in order and what could not be read.
#include "LoadedRecording.h"

#include <iterator>
#include <utility>

void LoadedRecording::keep(Reading &&reading)
{
    if (packing)
        packed.add(reading, functionCode);
    else
        readings.push_back(std::move(reading));
}

LoadedRecording LoadedRecording::part() const
{
    LoadedRecording part;
    part.packing = packing;
    part.functionCode = functionCode;
    return part;
}

void LoadedRecording::append(LoadedRecording &&part)
{
    if (readings.empty()) {
        readings.swap(part.readings);
    } else {
        readings.reserve(readings.size() + part.readings.size());
        std::move(part.readings.begin(), part.readings.end(), std::back_inserter(readings));
    }
    std::vector<Reading>().swap(part.readings);
    packed.append(std::move(part.packed));
    skipped += part.skipped;
    part.skipped = 0;
}
