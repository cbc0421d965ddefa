// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes, cut into bridge-report-sized chunks, into the meter's frame decoders.
#include "DmmData.h"
#include "ReadingBuilder.h"
#include "ReadingDecoder.h"
#include "VirtualMeter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the chunk size, as the bridge cuts the stream into reports.
    const size_t chunk = data[0] % 63 + 1;
    ReadingDecoder decoder;
    for (size_t offset = 1; offset < size; offset += chunk) {
        const size_t length = std::min(chunk, size - offset);
        // Each chunk in a buffer of its own, so that a read past its end is caught.
        const std::vector<char> report(data + offset, data + offset + length);
        decoder.feed(report.data(), int(report.size()), [](const MeterReading &reading) {
            const std::unique_ptr<DmmData> built(ReadingBuilder::build(reading, QDateTime()));
            if (built->valueText().size() != reading.textLength)
                __builtin_trap();
        });
    }
    // The meter's side decodes command frames from the same kind of stream.
    VirtualMeter meter;
    meter.receive(reinterpret_cast<const char *>(data), int(size));
    meter.nextReading(0);
    return 0;
}
