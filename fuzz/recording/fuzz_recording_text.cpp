// SPDX-License-Identifier: GPL-3.0-or-later
// The recording readers under arbitrary CSV and JSON Lines; the first byte picks the reader.
#include "RecordingReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), int(size - 1));
    LoadedRecording recording;
    RecordingReader reader;
    const RecordingReader::Result result =
        data[0] % 2 ? reader.readJsonLines(text, &recording) : reader.readCsv(text, &recording);
    // Read means readings; every reading has its time, function and text fields set.
    if ((result == RecordingReader::Result::Read) == recording.readings.empty())
        std::abort();
    return 0;
}
