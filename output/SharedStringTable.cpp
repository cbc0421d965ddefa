// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook's shared string table.
#include "SharedStringTable.h"
#include "BiffStream.h"

#include <QHash>
#include <cstring>

namespace {

constexpr quint16 SstRecord = 0x00FC;
constexpr quint16 ContinueRecord = 0x003C;
constexpr quint16 ExtSstRecord = 0x00FF;
// EXTSST holds at most this many buckets.
constexpr int MaxBuckets = 128;

bool needsWideCharacters(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return true;
    }
    return false;
}

struct BucketStart
{
    quint32 position;
    quint16 offsetInRecord;
};

} // namespace

QStringView SharedStringTable::text(quint32 index) const
{
    Q_ASSERT(int(index) < count);
    const Entry &found = entry(index);
    return QStringView(found.characters, qsizetype(found.length));
}

quint32 SharedStringTable::add(QStringView text)
{
    // Kept at most half full, so probe runs stay short.
    if (2 * (size() + 1) > hashSlots.size())
        rehash(qMax(1 << 14, 2 * hashSlots.size()));
    const quint32 mask = quint32(hashSlots.size() - 1);
    const quint32 hash = qHash(text);
    quint32 slot = hash & mask;
    for (; hashSlots.at(int(slot)) != 0; slot = (slot + 1) & mask) {
        const quint32 index = hashSlots.at(int(slot)) - 1;
        const Entry &found = entry(index);
        if (found.hash == hash && QStringView(found.characters, qsizetype(found.length)) == text)
            return index;
    }

    constexpr int BlockSize = 1 << 16;
    const int length = int(text.size());
    char16_t *place = nullptr;
    if (length > BlockSize / 4) {
        // A long text gets a block of its own; the open block stays open.
        blocks.emplace_back(new char16_t[size_t(length)]);
        place = blocks.back().get();
    } else {
        if (!blockEnd || blockFree < length) {
            blocks.emplace_back(new char16_t[BlockSize]);
            blockEnd = blocks.back().get() + BlockSize;
            blockFree = BlockSize;
        }
        place = blockEnd - blockFree;
        blockFree -= length;
    }
    std::memcpy(place, text.data(), size_t(length) * sizeof(char16_t));
    const quint32 index = quint32(count++);
    if ((index & ((1u << EntryBlockBits) - 1)) == 0)
        entryBlocks.emplace_back(new Entry[1u << EntryBlockBits]);
    entryBlocks.back()[index & ((1u << EntryBlockBits) - 1)] = {place, quint32(length), hash};
    hashSlots[int(slot)] = index + 1;
    return index;
}

void SharedStringTable::rehash(int slotCount)
{
    // A new block, not a grown one: the old slots need no copying.
    hashSlots = QVector<quint32>(slotCount, 0);
    const quint32 mask = quint32(slotCount - 1);
    for (quint32 index = 0; index < quint32(count); ++index) {
        quint32 slot = entry(index).hash & mask;
        while (hashSlots.at(int(slot)) != 0)
            slot = (slot + 1) & mask;
        hashSlots[int(slot)] = index + 1;
    }
}

void SharedStringTable::write(BiffStream &stream, quint32 references) const
{
    const int count = size();
    const int perBucket = qMax(8, (count + MaxBuckets - 1) / MaxBuckets);
    QVector<BucketStart> buckets;

    stream.beginRecord(SstRecord);
    stream.put32(references);
    stream.put32(quint32(count));
    for (int i = 0; i < count; ++i) {
        const QStringView text = this->text(quint32(i));
        const int length = int(text.size());
        const bool wide = needsWideCharacters(text);
        const int characterSize = wide ? 2 : 1;
        // A string's header stays with its first characters (a whole surrogate pair at least).
        if (stream.recordRoom() < 3 + 2 * characterSize) {
            stream.endRecord();
            stream.beginRecord(ContinueRecord);
        }
        if (i % perBucket == 0) {
            buckets.append(
                {quint32(stream.size()), quint16(stream.size() - stream.recordPosition())});
        }
        stream.put16(quint16(length));
        stream.put8(wide ? 1 : 0);
        int written = 0;
        while (true) {
            int part = qMin(length - written, stream.recordRoom() / characterSize);
            // A UTF-16 surrogate pair is one character to the reader: keep it whole.
            if (wide && part > 0 && written + part < length &&
                text.at(written + part - 1).isHighSurrogate())
                --part;
            stream.putCharacters(text.mid(written, part), wide);
            written += part;
            if (written == length)
                break;
            // The rest of the string goes on in a CONTINUE record behind a flags byte.
            stream.endRecord();
            stream.beginRecord(ContinueRecord);
            stream.put8(wide ? 1 : 0);
        }
    }
    stream.endRecord();

    stream.beginRecord(ExtSstRecord);
    stream.put16(quint16(perBucket));
    for (const BucketStart &bucket : buckets) {
        stream.put32(bucket.position);
        stream.put16(bucket.offsetInRecord);
        stream.put16(0);
    }
    stream.endRecord();
}
