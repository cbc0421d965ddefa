// SPDX-License-Identifier: GPL-3.0-or-later
// A recording read from a file: its readings in order and what could not be read.
#pragma once

#include "Reading.h"

#include <vector>

struct LoadedRecording
{
    std::vector<Reading> readings;
    // Rows, records or lines that were not readings.
    int skipped = 0;
    // The meter's function code the window recorded under; -1 where the file keeps none.
    int functionCode = -1;
};
