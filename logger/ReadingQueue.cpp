// SPDX-License-Identifier: GPL-3.0-or-later
// Readings waiting for a broker or a database that is away: bounded, oldest dropped first.
#include "ReadingQueue.h"

void ReadingQueue::push(QByteArray data, qint64 inFlight)
{
    // With a limit of 3, one in flight and two waiting, one is dropped, so the append below brings
    // the total back to 3.
    while (!m_entries.empty() && qint64(m_entries.size()) + inFlight >= m_limit) {
        m_entries.pop_front();
        ++m_dropped;
    }
    const qint64 serial = m_nextSerial++;
    // Still true only when inFlight alone reaches the limit; the loop has then emptied the queue.
    if (qint64(m_entries.size()) + inFlight >= m_limit) {
        ++m_dropped;
        return;
    }
    m_entries.push_back({serial, std::move(data)});
}

void ReadingQueue::popThrough(qint64 serial)
{
    // Serials rise from front to back, so the first larger one ends the batch, however many push()
    // dropped.
    while (!m_entries.empty() && m_entries.front().serial <= serial)
        m_entries.pop_front();
}

QString ReadingQueue::takeDropReport(const QString &what)
{
    if (m_dropped == m_droppedReported)
        return {};
    // The count reported is a running total: 5 drops, then 3 more, are told as 5 and then 8.
    m_droppedReported = m_dropped;
    return QStringLiteral("%1 queue full: %2 oldest readings dropped so far")
        .arg(what)
        .arg(m_dropped);
}
