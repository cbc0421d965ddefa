// SPDX-License-Identifier: GPL-3.0-or-later
// Alarms on the reading's value: one report each time it crosses into an alarm's region.
#pragma once

#include "LimitRule.h"
#include "OptionValues.h"

#include <QStringList>
#include <QVector>

struct Reading;

class AlarmWatch
{
public:
    explicit AlarmWatch(const QVector<Alarm> &alarms);

    // The lines for the alarms that this reading sets off.
    QStringList check(const Reading &reading);
    bool fired() const { return m_fired; }

private:
    QVector<Alarm> m_alarms;
    QVector<LimitRule> m_rules; // per alarm
    bool m_fired = false;
};
