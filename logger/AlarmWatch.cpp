// SPDX-License-Identifier: GPL-3.0-or-later
// Alarms on the reading's value: one report each time it crosses into an alarm's region.
#include "AlarmWatch.h"

#include "Reading.h"
#include "ReadingFormat.h"

#include <QStringList>
#include <cmath>

AlarmWatch::AlarmWatch(const QVector<Alarm> &alarms)
    : m_alarms(alarms), m_beyond(alarms.size(), false)
{
}

QStringList AlarmWatch::check(const Reading &reading)
{
    QStringList lines;
    // An overload is beyond every threshold on its side; a value that is not a number is not
    // on either side.
    if (std::isnan(reading.value))
        return lines;
    for (int i = 0; i < m_alarms.size(); ++i) {
        const Alarm &alarm = m_alarms.at(i);
        const bool beyond = alarm.direction == Alarm::Above ? reading.value > alarm.threshold
                                                            : reading.value < alarm.threshold;
        if (beyond && !m_beyond.at(i)) {
            QByteArray time;
            ReadingFormat::appendIsoTime(&time, reading.msecsSinceEpoch, reading.utcOffsetSeconds);
            lines.append(
                QStringLiteral("alarm %1: %2 %3 at %4")
                    .arg(alarm.text, reading.valueText, reading.unit, QString::fromLatin1(time)));
            m_fired = true;
        }
        m_beyond[i] = beyond;
    }
    return lines;
}
