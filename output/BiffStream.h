// A workbook stream under construction: BIFF8 records of little-endian fields.
#pragma once

#include <QByteArray>
#include <QString>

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
    // Bytes that still fit into the open record.
    int recordRoom() const { return MaxRecordData - int(bytes.size() - recordStart - 4); }
    // Stream position of the open record's header.
    qint64 recordPosition() const { return recordStart; }

    void put8(quint8 value) { bytes.append(char(value)); }
    void put16(quint16 value);
    void put32(quint32 value);
    void putDouble(double value);
    // Characters [from, from + count) of text, one byte each (all below U+0100) or UTF-16.
    void putCharacters(const QString &text, int from, int count, bool wide);
    void patch32(qint64 position, quint32 value);

    qint64 size() const { return bytes.size(); }
    const QByteArray &data() const { return bytes; }

private:
    QByteArray bytes;
    qint64 recordStart = -1;
};
