// SPDX-License-Identifier: GPL-3.0-or-later
// A recording read from a file: its readings in order and what could not be read.
#pragma once

#include "PackedRecording.h"
#include "Reading.h"

#include <vector>

struct LoadedRecording
{
    // Set before reading for the window: the readings are packed as they are read, into
    // packed, a part for each part of the file read side by side, and readings stays empty.
    bool packing = false;
    std::vector<Reading> readings;
    std::vector<PackedRecording> packed;
    // Rows, records or lines that were not readings.
    int skipped = 0;
    // The meter's function code the window recorded under; -1 where the file keeps none.
    int functionCode = -1;

    size_t count() const;
    void keep(Reading &&reading);
    // Another part of the same file read side by side, ready to take what it reads.
    LoadedRecording part() const;
    // Moves part's readings to the end; part is empty afterwards.
    void append(LoadedRecording &&part);
};
