// SPDX-License-Identifier: GPL-3.0-or-later
// One reading as the logger keeps it: every field of the plug-in's record, copied out.
#include "Reading.h"

#include "DmmData.h"
#include "SiUnit.h"

// Turns the plug-in's record into a Reading that other code can store or format. The time is
// fetched once, so the milliseconds and the UTC offset describe the same moment, and the base unit
// comes from the unit just copied, through baseUnitOf().
Reading Reading::fromData(const DmmData &data)
{
    Reading reading;
    const QDateTime time = data.dateTime();
    reading.msecsSinceEpoch = time.toMSecsSinceEpoch();
    reading.utcOffsetSeconds = time.offsetFromUtc();
    reading.function = data.function();
    reading.range = data.range();
    reading.value = data.value();
    reading.valueText = data.valueText();
    reading.unit = data.unit();
    reading.baseUnit = baseUnitOf(reading.unit);
    reading.hold = data.hold();
    reading.relative = data.relative();
    reading.manualRange = data.manualRange();
    reading.lowBattery = data.lowBattery();
    reading.overload = data.overload();
    reading.coupling = data.acDc();
    reading.bottomFlag = data.bottomFlag();
    reading.bottomFlagAlt = data.bottomFlagAlt();
    reading.mode = data.mode();
    reading.counts = data.counts();
    return reading;
}

QString Reading::baseUnitOf(const QString &unit)
{
    // split() also hands back the prefix's factor, which is dropped here because just the unit's
    // name is wanted.
    double factor = 1.0;
    QString base;
    SiUnit::split(unit, &factor, &base);
    return base;
}
