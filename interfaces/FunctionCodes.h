// SPDX-License-Identifier: GPL-3.0-or-later
// The meter's function codes, as its readings carry them, for the plug-ins and the window alike.
#pragma once

namespace FunctionCodes {

constexpr int dcVolts = 1;
constexpr int acVolts = 2;
constexpr int dcAmps = 3;
constexpr int ohms = 4;
constexpr int acAmps = 5;
constexpr int capacitance = 6;
constexpr int continuity = 7;
constexpr int diode = 8;
constexpr int frequency = 9;
constexpr int dutyCycle = 10;
constexpr int inductance = 18;
constexpr int conductance = 19;
constexpr int temperature = 20;
constexpr int period = 22;
constexpr int acDcVolts = 25;

// Two measurements at once, routed to two charts by their coupling.
constexpr int dualDisplay = acDcVolts;

// Functions whose values span many decades: the chart picks an SI prefix for them.
inline bool chartPrefixed(int code)
{
    switch (code) {
    case ohms:
    case capacitance:
    case continuity:
    case frequency:
    case inductance:
    case conductance:
    case temperature:
    case period:
        return true;
    default:
        return false;
    }
}

} // namespace FunctionCodes
