// SPDX-License-Identifier: GPL-3.0-or-later
// Alarms on the reading's value: one report each time it crosses into an alarm's region.
#include "AlarmWatch.h"

#include "Reading.h"
#include "ReadingFormat.h"

#include <QStringList>

AlarmWatch::AlarmWatch(const QVector<Alarm> &alarms) : m_alarms(alarms)
{
    for (const Alarm &alarm : alarms)
        m_rules.append(LimitRule(alarm.direction, alarm.threshold, alarm.hysteresis));
}

QStringList AlarmWatch::check(const Reading &reading)
{
    QStringList lines;
    for (int i = 0; i < m_alarms.size(); ++i) {
        const Alarm &alarm = m_alarms.at(i);
        // 100 mA says nothing about volts.
        if (!alarm.baseUnit.isEmpty() && alarm.baseUnit != reading.baseUnit)
            continue;
        if (m_rules[i].crosses(reading.value, reading.valueText, reading.unit)) {
            QByteArray time;
            ReadingFormat::appendIsoTime(&time, reading.msecsSinceEpoch, reading.utcOffsetSeconds);
            lines.append(
                QStringLiteral("alarm %1: %2 %3 at %4")
                    .arg(alarm.text, reading.valueText, reading.unit, QString::fromLatin1(time)));
            m_fired = true;
        }
    }
    return lines;
}
