// SPDX-License-Identifier: GPL-3.0-or-later
// The local clock's UTC offset, asked of the system once per quarter hour of readings.
#include "LocalOffsetCache.h"

QDateTime LocalOffsetCache::fixed(const QDateTime &time)
{
    if (time.timeSpec() != Qt::LocalTime || !time.isValid())
        return time;
    // The wall-clock time as if it were UTC: date and time of a local time are kept as such.
    const qint64 local = QDateTime(time.date(), time.time(), Qt::UTC).toMSecsSinceEpoch();
    const qint64 slot = local >= 0 ? local / slotMs : (local - slotMs + 1) / slotMs;
    if (!m_valid || slot != m_slot) {
        m_offsetSeconds = time.offsetFromUtc();
        m_slot = slot;
        m_valid = true;
    }
    return QDateTime::fromMSecsSinceEpoch(local - qint64(m_offsetSeconds) * 1000, Qt::OffsetFromUTC,
                                          m_offsetSeconds);
}
