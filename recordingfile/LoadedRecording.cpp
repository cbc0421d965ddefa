// SPDX-License-Identifier: GPL-3.0-or-later
// A recording read from a file: its readings in order and what could not be read.
#include "LoadedRecording.h"

#include <iterator>
#include <utility>

size_t LoadedRecording::count() const
{
    size_t count = readings.size();
    for (const PackedRecording &part : packed)
        count += size_t(part.size());
    return count;
}

void LoadedRecording::keep(Reading &&reading)
{
    if (!packing) {
        readings.push_back(std::move(reading));
        return;
    }
    // The part is made with the first reading, so a recording that took none adds no empty part to
    // packed.
    if (packed.empty())
        packed.emplace_back();
    packed.back().add(reading, functionCode);
}

LoadedRecording LoadedRecording::part() const
{
    // Only the settings are copied: readings, packed and skipped start out empty, so append adds
    // nothing twice.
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
    // Swapping with a fresh vector gives the memory back at once, where clear would keep the
    // capacity.
    std::vector<Reading>().swap(part.readings);
    for (PackedRecording &packedPart : part.packed)
        packed.push_back(std::move(packedPart));
    part.packed.clear();
    skipped += part.skipped;
    part.skipped = 0;
}
