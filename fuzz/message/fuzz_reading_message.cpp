// SPDX-License-Identifier: GPL-3.0-or-later
// The collector's reading of broker messages under arbitrary payloads: a message taken is a
// reading of a named run with a number, which published again reads back the same.
#include "Reading.h"
#include "ReadingFormat.h"
#include "ReadingMessage.h"
#include "RunSequences.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray payload =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    ReadingMessage message;
    if (!message.parse(payload))
        return 0;
    if (message.seq < 1 || message.run.id.size() != 36 || message.run.device.isEmpty())
        std::abort();
    RunSequences sequences;
    RunSequences::Gap gap;
    if (!sequences.take(message.run.id, message.seq, &gap) ||
        sequences.take(message.run.id, message.seq, &gap))
        std::abort();
    QByteArray members = ReadingFormat::runMembers(message.run);
    ReadingFormat::appendJsonMember(&members, "seq", message.seq);
    QByteArray again;
    ReadingFormat::appendJson(&again, message.reading, members);
    ReadingMessage back;
    if (!back.parse(again) || back.seq != message.seq || back.run.id != message.run.id ||
        back.reading.valueText != message.reading.valueText ||
        back.reading.msecsSinceEpoch != message.reading.msecsSinceEpoch)
        std::abort();
    return 0;
}
