// SPDX-License-Identifier: GPL-3.0-or-later
// The wall clock with the local UTC offset, which is looked up once a minute, not per reading.
#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace LocalClock {

// Now, with the local offset fixed in the value (Qt::OffsetFromUTC): the same date and time
// as QDateTime::currentDateTime(), at a fraction of the cost.
QDateTime now();
// The local offset from UTC in seconds at a moment. Offsets change on whole minutes only, so
// the answer is kept for the minute it was asked for; thread-safe.
int offsetAt(qint64 msecsSinceEpoch);
// Forgets the kept offset and reads the time zone anew (on SIGHUP, after the zone was changed).
void refresh();

} // namespace LocalClock
