// SPDX-License-Identifier: GPL-3.0-or-later
// A workbook stream under construction.
#include "BiffStream.h"

#include <QtEndian>
#include <cstring>

void BiffStream::beginRecord(quint16 type)
{
    // Records don't nest: a recordStart of -1 means that none is open.
    Q_ASSERT(recordStart < 0);
    recordStart = size();
    put16(type);
    put16(0);
}

void BiffStream::endRecord()
{
    // The four bytes of type and length don't count as data. Positions refer to the whole stream,
    // so the bytes already taken by the sink are subtracted to find the length field in the
    // buffer.
    const qint64 length = size() - recordStart - 4;
    Q_ASSERT(length <= MaxRecordData);
    qToLittleEndian<quint16>(quint16(length), bytes.data() + (recordStart - taken) + 2);
    // The record must be closed before recordEnded, which may flush, and flush asserts that none
    // is open.
    recordStart = -1;
    recordEnded();
}

void BiffStream::emptyRecord(quint16 type)
{
    beginRecord(type);
    endRecord();
}

void BiffStream::putRecord(quint16 type, const char *data, int length)
{
    Q_ASSERT(recordStart < 0 && length <= 32);
    // Header and data are joined on the stack so that the stream grows by a single append.
    char record[4 + 32];
    qToLittleEndian(type, record);
    qToLittleEndian(quint16(length), record + 2);
    std::memcpy(record + 4, data, size_t(length));
    bytes.append(record, 4 + length);
    recordEnded();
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

void BiffStream::putCharacters(QStringView text, bool wide)
{
    const int count = int(text.size());
    const int start = bytes.size();
    bytes.resize(start + (wide ? 2 : 1) * count);
    char *out = bytes.data() + start;
    if (wide) {
        qToLittleEndian<quint16>(text.data(), count, out);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = char(text.at(i).unicode());
}

void BiffStream::patch32(qint64 position, quint32 value)
{
    Q_ASSERT(position >= taken);
    qToLittleEndian(value, bytes.data() + (position - taken));
}

void BiffStream::setSink(int size, const std::function<bool(const QByteArray &)> &to)
{
    pieceSize = size;
    sink = to;
    // A record starts with fewer than pieceSize bytes pending while the sink accepts them, so one
    // full record and its header still fit without reallocation.
    bytes.reserve(pieceSize + MaxRecordData + 4);
}

bool BiffStream::flush()
{
    Q_ASSERT(recordStart < 0 && sink);
    // After a failure the sink is not called again, and the pending bytes stay in the buffer.
    if (sinkFailed || !sink(bytes)) {
        sinkFailed = true;
        return false;
    }
    // Counting the bytes as taken before clearing them keeps size() and later record positions
    // unchanged.
    taken += bytes.size();
    // With capacity reserved, resizing to nothing keeps the block.
    bytes.resize(0);
    return true;
}
