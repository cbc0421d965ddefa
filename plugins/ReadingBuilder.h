// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the host's reading records from decoded readings, sharing every repeated text.
#pragma once

#include "DmmData.h"
#include "MeterReading.h"

class ReadingBuilder
{
public:
    // The reading must have passed ReadingDecoder. The record has no parent and belongs to
    // the thread of the application object, so that the host may delete it there.
    static DmmData *build(const MeterReading &reading, const QDateTime &time);
};
