// SPDX-License-Identifier: GPL-3.0-or-later
// The wall clock with the local UTC offset, which is looked up once a minute, not per reading.
#include "LocalClock.h"

#include <QByteArray>
#include <ctime>
#include <mutex>

namespace {

std::mutex cacheMutex;
bool cacheValid = false;
qint64 cachedMinute = 0;
int cachedOffset = 0;

qint64 minuteOf(qint64 msecsSinceEpoch)
{
    return msecsSinceEpoch / 60000 - (msecsSinceEpoch % 60000 < 0 ? 1 : 0);
}

} // namespace

namespace LocalClock {

QDateTime now()
{
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offsetAt(msecs));
}

int offsetAt(qint64 msecsSinceEpoch)
{
    const qint64 minute = minuteOf(msecsSinceEpoch);
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (cacheValid && minute == cachedMinute)
        return cachedOffset;
    const time_t seconds = time_t(minute * 60);
    struct tm local = {};
    if (localtime_r(&seconds, &local) == nullptr)
        return cacheValid ? cachedOffset : 0;
    cachedOffset = int(local.tm_gmtoff);
    cachedMinute = minute;
    cacheValid = true;
    return cachedOffset;
}

void refresh()
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    // localtime_r() keeps the zone it read first, and tzset() reads it again only when TZ
    // differs from the last value it saw: a re-pointed /etc/localtime, or a changed file that
    // TZ names, would go unnoticed. Another value first makes it read the zone afresh.
    const bool set = qEnvironmentVariableIsSet("TZ");
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "UTC0");
    tzset();
    if (set)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    tzset();
    cacheValid = false;
}

} // namespace LocalClock
