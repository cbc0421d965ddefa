// The workbook's shared string table.
#include "SharedStringTable.h"
#include "BiffStream.h"

#include <QHash>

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
    return QStringView(characters.constData() + starts.at(index),
                       starts.at(index + 1) - starts.at(index));
}

quint32 SharedStringTable::add(QStringView text)
{
    // Kept at most half full, so probe runs stay short.
    if (2 * (size() + 1) > hashSlots.size())
        rehash(qMax(1024, 2 * hashSlots.size()));
    const quint32 mask = quint32(hashSlots.size() - 1);
    for (quint32 slot = qHash(text) & mask;; slot = (slot + 1) & mask) {
        const quint32 entry = hashSlots.at(slot);
        if (entry == 0) {
            const quint32 index = quint32(size());
            const int start = characters.size();
            characters.resize(start + int(text.size()));
            std::copy(text.begin(), text.end(), characters.begin() + start);
            starts.append(quint32(characters.size()));
            hashSlots[slot] = index + 1;
            return index;
        }
        if (this->text(entry - 1) == text)
            return entry - 1;
    }
}

void SharedStringTable::rehash(int slotCount)
{
    hashSlots.fill(0, slotCount);
    const quint32 mask = quint32(slotCount - 1);
    for (int index = 0; index < size(); ++index) {
        quint32 slot = qHash(text(quint32(index))) & mask;
        while (hashSlots.at(slot) != 0)
            slot = (slot + 1) & mask;
        hashSlots[slot] = quint32(index) + 1;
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
