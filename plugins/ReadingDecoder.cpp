// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the meter's byte stream into checked readings of functions the meter has.
#include "ReadingDecoder.h"

#include "MeterFunction.h"

void ReadingDecoder::feed(const char *data, int size,
                          const std::function<void(const MeterReading &)> &onReading)
{
    m_frames.feed(data, size, [&](const quint8 *payload, int length) {
        MeterReading reading;
        const MeterFunction *function = nullptr;
        if (MeterReading::fromPayload(payload, length, &reading))
            function = MeterFunction::find(reading.function);
        if (!function || reading.range >= function->ranges().size()) {
            ++m_badContent;
            return;
        }
        onReading(reading);
    });
}
