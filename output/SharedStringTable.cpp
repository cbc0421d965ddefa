// The workbook's shared string table.
#include "SharedStringTable.h"
#include "BiffStream.h"

#include <QVector>

namespace {

constexpr quint16 SstRecord = 0x00FC;
constexpr quint16 ContinueRecord = 0x003C;
constexpr quint16 ExtSstRecord = 0x00FF;
// EXTSST holds at most this many buckets.
constexpr int MaxBuckets = 128;

bool needsWideCharacters(const QString &text)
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

quint32 SharedStringTable::add(const QString &text)
{
    ++references;
    auto it = indexes.find(text);
    if (it == indexes.end()) {
        it = indexes.insert(text, quint32(texts.size()));
        texts.append(text);
    }
    return it.value();
}

void SharedStringTable::write(BiffStream &stream) const
{
    const int perBucket = qMax(8, (texts.size() + MaxBuckets - 1) / MaxBuckets);
    QVector<BucketStart> buckets;

    stream.beginRecord(SstRecord);
    stream.put32(references);
    stream.put32(quint32(texts.size()));
    for (int i = 0; i < texts.size(); ++i) {
        const QString &text = texts.at(i);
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
        stream.put16(quint16(text.size()));
        stream.put8(wide ? 1 : 0);
        int written = 0;
        while (true) {
            int count = qMin(text.size() - written, stream.recordRoom() / characterSize);
            // A UTF-16 surrogate pair is one character to the reader: keep it whole.
            if (wide && count > 0 && written + count < text.size() &&
                text.at(written + count - 1).isHighSurrogate())
                --count;
            stream.putCharacters(text, written, count, wide);
            written += count;
            if (written == text.size())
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
