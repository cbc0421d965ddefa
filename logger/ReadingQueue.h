// SPDX-License-Identifier: GPL-3.0-or-later
// Readings waiting for a broker or a database that is away: bounded, oldest dropped first.
#pragma once

#include <QByteArray>
#include <QString>
#include <deque>

class ReadingQueue
{
public:
    // A reading in the form its sink sends, numbered in the order it came.
    struct Entry
    {
        qint64 serial = 0;
        QByteArray data;
    };

    explicit ReadingQueue(int limit) : m_limit(limit < 1 ? 1 : limit) {}

    // Adds a reading. Those waiting and the inFlight already handed on (sent, not yet
    // acknowledged) together stay within the limit: the oldest waiting ones make room, and
    // when none wait, the new one is dropped.
    void push(QByteArray data, qint64 inFlight = 0);
    bool empty() const { return m_entries.empty(); }
    qint64 size() const { return qint64(m_entries.size()); }
    const Entry &front() const { return m_entries.front(); }
    const Entry &at(qint64 index) const { return m_entries[size_t(index)]; }
    void popFront() { m_entries.pop_front(); }
    // Removes the entries up to and including serial: a batch that was stored, less those
    // dropped meanwhile.
    void popThrough(qint64 serial);
    int limit() const { return m_limit; }
    qint64 dropped() const { return m_dropped; }
    // "<what> queue full: N oldest readings dropped so far" when more were dropped since the
    // last call; empty otherwise.
    QString takeDropReport(const QString &what);

private:
    std::deque<Entry> m_entries;
    int m_limit;
    qint64 m_nextSerial = 1;
    qint64 m_dropped = 0;
    qint64 m_droppedReported = 0;
};
