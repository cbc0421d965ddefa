// SPDX-License-Identifier: GPL-3.0-or-later
// A workbook stream under construction: BIFF8 records of little-endian fields.
#pragma once

#include <QByteArray>
#include <QStringView>
#include <functional>

class BiffStream
{
public:
    // The most data one record holds; longer data goes on in CONTINUE records.
    static constexpr int MaxRecordData = 8224;

    // Opens a record; its length is filled in by endRecord.
    void beginRecord(quint16 type);
    void endRecord();
    // A record without data.
    void emptyRecord(quint16 type);
    // A whole record of at most 32 bytes of data in one step: the cells' fast path.
    void putRecord(quint16 type, const char *data, int length);
    // Bytes that still fit into the open record.
    int recordRoom() const { return MaxRecordData - int(size() - recordStart - 4); }
    // Stream position of the open record's header.
    qint64 recordPosition() const { return recordStart; }

    void put8(quint8 value) { bytes.append(char(value)); }
    void put16(quint16 value);
    void put32(quint32 value);
    // The characters one byte each (all below U+0100) or as UTF-16.
    void putCharacters(QStringView text, bool wide);
    // Only a position that is still pending.
    void patch32(qint64 position, quint32 value);

    // Position in the whole stream, the bytes handed to the sink included.
    qint64 size() const { return taken + bytes.size(); }
    // From here on, each time a record ends with at least pieceSize bytes pending, they go to
    // sink, which returns false when it cannot take them. The pending bytes' memory is kept
    // for the next ones: fresh pages cost more than the copying they save.
    void setSink(int pieceSize, const std::function<bool(const QByteArray &)> &sink);
    // Hands what is pending to the sink; false when this or an earlier hand-over failed.
    bool flush();
    // A hand-over failed: whatever follows can no longer reach the sink.
    bool failed() const { return sinkFailed; }

private:
    void recordEnded()
    {
        if (sink && bytes.size() >= pieceSize)
            flush();
    }

    QByteArray bytes;
    std::function<bool(const QByteArray &)> sink;
    int pieceSize = 0;
    bool sinkFailed = false;
    qint64 taken = 0;
    qint64 recordStart = -1;
};
