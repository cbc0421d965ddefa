// SPDX-License-Identifier: GPL-3.0-or-later
// The meter's function codes that change how the window shows a recording.
#pragma once

namespace FunctionCodes {

// Two measurements at once, routed to two charts by their coupling.
constexpr int dualDisplay = 25;

// Functions whose values span many decades: the chart picks an SI prefix for them.
inline bool chartPrefixed(int code)
{
    switch (code) {
    case 4:
    case 6:
    case 7:
    case 9:
    case 18:
    case 19:
    case 20:
    case 22:
        return true;
    default:
        return false;
    }
}

} // namespace FunctionCodes
