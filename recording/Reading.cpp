// SPDX-License-Identifier: GPL-3.0-or-later
// One reading as the logger keeps it: every field of the plug-in's record, copied out.
#include "Reading.h"

#include "DmmData.h"

#include <QStringList>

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
    return reading;
}

QString Reading::baseUnitOf(const QString &unit)
{
    static const QString prefixes = QStringLiteral("pnuµmkMG");
    // A lone letter ("m" as a unit of its own) or a unit that begins with a letter of its own
    // ("mil") is not prefixed; the base units a meter shows are listed.
    static const QStringList bases = {
        QStringLiteral("V"),  QStringLiteral("A"), QStringLiteral("Ω"), QStringLiteral("F"),
        QStringLiteral("Hz"), QStringLiteral("S"), QStringLiteral("s"), QStringLiteral("W")};
    if (unit.size() >= 2 && prefixes.contains(unit.at(0)) && bases.contains(unit.mid(1)))
        return unit.mid(1);
    return unit;
}
