// SPDX-License-Identifier: GPL-3.0-or-later
// Units as a meter shows them: SI prefixes split off, quantities parsed and printed.
#pragma once

#include <QString>

namespace SiUnit {

// "mA" -> factor 1e-3, base "A"; "kΩ" -> 1e3, "Ω"; a unit without a known prefix is its own
// base with factor 1 ("°C", "%", "mil").
void split(const QString &unit, double *factor, QString *base);
// "125.3 mA" for 0.1253 and "A": the prefix that puts 1 to 999.x before it; units that take no
// prefix (°C, °F, %) and an empty unit are written plainly.
QString format(double value, const QString &baseUnit);
// A number with an optional prefix and base unit: "100mA", "4.5 V", "1.2k", "-3e-3",
// "1.2kohm" (ohm for Ω, u for µ). The value comes out in the base unit; baseUnit is empty
// when the text names none. False on anything else, or a value that is not finite.
bool parseQuantity(const QString &text, double *value, QString *baseUnit);

} // namespace SiUnit
