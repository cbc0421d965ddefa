// SPDX-License-Identifier: GPL-3.0-or-later
// The ordered SI prefix table that pickUnitPrefix searches.
#include "unitPrefixes.h"

const QList<UnitPrefix> unitPrefixes = {
    {1e12, QStringLiteral("T")},
    {1e9, QStringLiteral("G")},
    {1e6, QStringLiteral("M")},
    {1e3, QStringLiteral("k")},
    {1e3, QStringLiteral("K")},
    {1.0, QStringLiteral(" ")},
    {1.0, QString()},
    {1e-3, QStringLiteral("m")},
    {1e-6, QStringLiteral("u")},
    {1e-9, QStringLiteral("n")},
    {1e-12, QStringLiteral("p")},
};
