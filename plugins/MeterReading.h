// SPDX-License-Identifier: GPL-3.0-or-later
// The content of one reading frame: what the meter's display shows, in wire form.
#pragma once

#include <QByteArray>
#include <QtGlobal>

struct MeterReading
{
    enum Flag : quint16 {
        Hold = 0x0001,
        Relative = 0x0002,
        ManualRange = 0x0004,
        LowBattery = 0x0008,
        Overload = 0x0010,
        AcCoupling = 0x0020,
        DcCoupling = 0x0040,
        Backlight = 0x0080,
        Max = 0x0100,
        Min = 0x0200,
        Peak = 0x0400,
        AutoPowerOff = 0x0800,
        DisplayTest = 0x1000,
        AllFlags = 0x1FFF,
    };

    static constexpr int FixedSize = 10; // payload bytes before the display text
    static constexpr int MaxText = 15;
    static constexpr int MaxExponent = 15;

    quint8 function = 0; // the host's function code
    quint8 range = 0;    // index into the function's range table
    quint16 flags = 0;
    qint32 counts = 0;  // the display's digits as an integer
    qint8 exponent = 0; // value in the base unit = counts * 10^exponent
    quint8 textLength = 0;
    char text[MaxText] = {}; // printable ASCII, not terminated

    bool has(Flag flag) const { return (flags & flag) != 0; }
    double value() const;

    QByteArray toPayload() const;
    // Checks the layout and the field ranges, but not whether the function exists.
    static bool fromPayload(const quint8 *payload, int length, MeterReading *reading);
};
