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
        // 100 mA says nothing about volts.
        if (!alarm.baseUnit.isEmpty() && alarm.baseUnit != reading.baseUnit)
            continue;
        const bool above = alarm.direction == Alarm::Above;
        if (m_beyond.at(i)) {
            // Re-armed only once the value is back by the hysteresis.
            m_beyond[i] = above ? reading.value > alarm.threshold - alarm.hysteresis
                                : reading.value < alarm.threshold + alarm.hysteresis;
            continue;
        }
        if (above ? reading.value > alarm.threshold : reading.value < alarm.threshold) {
            QByteArray time;
            ReadingFormat::appendIsoTime(&time, reading.msecsSinceEpoch, reading.utcOffsetSeconds);
            lines.append(
                QStringLiteral("alarm %1: %2 %3 at %4")
                    .arg(alarm.text, reading.valueText, reading.unit, QString::fromLatin1(time)));
            m_fired = true;
            m_beyond[i] = true;
        }
    }
    return lines;
}
