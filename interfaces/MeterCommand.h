// SPDX-License-Identifier: GPL-3.0-or-later
// The meter's remote command codes, one byte each, and their names on a command line.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace MeterCommand {

enum Code : quint8 {
    MaxMin = 0x41,
    ExitMaxMin = 0x42,
    RangeManual = 0x46,
    RangeAuto = 0x47,
    Rel = 0x48,
    Hz = 0x49,
    Hold = 0x4A,
    Light = 0x4B,
    Select = 0x4C,
    Peak = 0x4D,
    ExitPeak = 0x4E,
    // Not a key of the meter: the plug-in sends it for the host's display test.
    DisplayTest = 0x54,
};

// The key codes by their command-line names ("select", "exit-peak", ...), in the meter's key
// order; false for a name that is none of them.
bool fromName(const QString &name, Code *code);
QStringList names();
// The command-line name of a key code; the code in hex for any other.
QString nameOf(quint8 code);

} // namespace MeterCommand
