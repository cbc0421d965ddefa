// A workbook stream under construction.
#include "BiffStream.h"

#include <QtEndian>
#include <cstring>

void BiffStream::beginRecord(quint16 type)
{
    Q_ASSERT(recordStart < 0);
    recordStart = bytes.size();
    put16(type);
    put16(0);
}

void BiffStream::endRecord()
{
    const qint64 length = bytes.size() - recordStart - 4;
    Q_ASSERT(length <= MaxRecordData);
    qToLittleEndian<quint16>(quint16(length), bytes.data() + recordStart + 2);
    recordStart = -1;
}

void BiffStream::emptyRecord(quint16 type)
{
    beginRecord(type);
    endRecord();
}

void BiffStream::put16(quint16 value)
{
    char field[2];
    qToLittleEndian(value, field);
    bytes.append(field, sizeof field);
}

void BiffStream::put32(quint32 value)
{
    char field[4];
    qToLittleEndian(value, field);
    bytes.append(field, sizeof field);
}

void BiffStream::putDouble(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char field[8];
    qToLittleEndian(bits, field);
    bytes.append(field, sizeof field);
}

void BiffStream::putCharacters(const QString &text, int from, int count, bool wide)
{
    const QChar *characters = text.constData() + from;
    if (!wide) {
        for (int i = 0; i < count; ++i)
            bytes.append(char(characters[i].unicode()));
        return;
    }
    const qint64 start = bytes.size();
    bytes.resize(start + 2 * count);
    qToLittleEndian<quint16>(characters, count, bytes.data() + start);
}

void BiffStream::patch32(qint64 position, quint32 value)
{
    qToLittleEndian(value, bytes.data() + position);
}
