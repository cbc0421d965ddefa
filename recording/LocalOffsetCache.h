// SPDX-License-Identifier: GPL-3.0-or-later
// The local clock's UTC offset, asked of the system once per quarter hour of readings.
#pragma once

#include <QDateTime>

class LocalOffsetCache
{
public:
    // The same instant with its offset fixed: reading its time then needs no time-zone
    // look-up, which the C library does with a file check and a global lock each time.
    // Other time specs are returned unchanged.
    QDateTime fixed(const QDateTime &time);

private:
    // Offsets change only at a quarter hour of local time, if at all.
    static constexpr qint64 slotMs = 15 * 60 * 1000;
    qint64 m_slot = -1;
    bool m_valid = false;
    int m_offsetSeconds = 0;
};
