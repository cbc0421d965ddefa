// SPDX-License-Identifier: GPL-3.0-or-later
// A recording's readings as the table and the charts show them, twelve bytes a reading.
#pragma once

#include "LocalOffsetCache.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>
#include <deque>

// A week of readings is millions of rows, and a reading's texts are nearly always the same few:
// each reading keeps its time as a number, its function, range, unit and UTC offset as an index
// into a table of the combinations that occur, and its value text packed four bits a character
// (or as an index into a table of the texts that do not pack). Every text comes back exactly
// as it was given.
class PackedReadings
{
public:
    void append(const QDateTime &time, const QString &function, const QString &range,
                const QString &valueText, const QString &unit);
    // The same for a time given as the milliseconds since the epoch and the offset it was
    // shown in.
    void append(qint64 msecsSinceEpoch, int utcOffsetSeconds, const QString &function,
                const QString &range, const QString &valueText, const QString &unit);
    // Moves other's readings to the end; other is empty afterwards.
    void append(PackedReadings &&other);
    int size() const { return int(m_records.size()); }
    bool isEmpty() const { return m_records.empty(); }
    void clear();
    void erase(int first, int count);

    // The time with the UTC offset it was shown in; invalid for a reading without a time.
    QDateTime dateTime(int index) const;
    // The milliseconds since the epoch; false, and msecs untouched, for a reading without a time.
    bool msecsSinceEpoch(int index, qint64 *msecs) const;
    // The time as "yyyy-MM-dd hh:mm:ss" in the offset it was shown in, with ".zzz" after it when
    // milliseconds are asked for; empty without a time.
    QString stampText(int index, bool milliseconds = false) const;
    const QString &function(int index) const { return kindAt(index).function; }
    const QString &range(int index) const { return kindAt(index).range; }
    const QString &unit(int index) const { return kindAt(index).unit; }
    QString valueText(int index) const;

private:
    struct Record
    {
        quint32 timeLow; // the low half of the milliseconds since the epoch
        quint32 kind;    // index into m_kinds; the top bit: text is an index into m_texts
        quint32 text;    // up to eight characters, four bits each, 15 ending them early
    };
    struct Kind
    {
        QString function;
        QString range;
        QString unit;
        qint32 timeHigh = 0; // the high half of the milliseconds since the epoch
        int offsetSeconds = 0;
        bool timed = false;
        bool operator==(const Kind &other) const;
    };
    friend uint qHash(const Kind &kind, uint seed);

    static constexpr quint32 textIndexBit = 0x80000000u;

    const Kind &kindAt(int index) const
    {
        return m_kinds.at(int(m_records[size_t(index)].kind & ~textIndexBit));
    }
    qint64 msecsAt(int index, const Kind &kind) const;
    void append(quint32 timeLow, const Kind &kind, const QString &valueText);
    quint32 kindIndex(const Kind &kind);
    quint32 textIndex(const QString &text);

    std::deque<Record> m_records;
    QVector<Kind> m_kinds;
    QHash<Kind, quint32> m_kindIndex;
    QVector<QString> m_texts;
    QHash<QString, quint32> m_textIndex;
    // Most readings are of the kind before them.
    quint32 m_lastKind = 0;
    LocalOffsetCache m_offsets;
};
