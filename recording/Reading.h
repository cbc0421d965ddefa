// SPDX-License-Identifier: GPL-3.0-or-later
// One reading as the logger keeps it: every field of the plug-in's record, copied out.
#pragma once

#include <QString>
#include <QtGlobal>

class DmmData;
class DmmMode;

struct Reading
{
    qint64 msecsSinceEpoch = 0;
    int utcOffsetSeconds = 0;
    QString function;
    QString range;
    double value = 0.0; // in baseUnit
    QString baseUnit;   // the SI unit of the display's unit without its prefix
    QString valueText;
    QString unit;
    bool hold = false;
    bool relative = false;
    bool manualRange = false;
    bool lowBattery = false;
    bool overload = false;
    QString coupling;
    QString bottomFlag;
    QString bottomFlagAlt;
    // The plug-in's mode record, which lives as long as the plug-in is loaded; null for a
    // reading read back from a file. With the raw count, what a window needs to show the
    // reading again.
    const DmmMode *mode = nullptr;
    qint64 counts = 0;

    static Reading fromData(const DmmData &data);
    // "mA" -> "A", "kΩ" -> "Ω", "µF" -> "F"; a unit without a prefix is its own base unit.
    static QString baseUnitOf(const QString &unit);
};
