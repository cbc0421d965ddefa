// SPDX-License-Identifier: GPL-3.0-or-later
// The ordered SI prefix table that pickUnitPrefix searches.
#pragma once

#include "UnitPrefix.h"

#include <QList>

// Order is the search order: "K" and "" repeat the multiplier before them, so a plain
// search from the start never returns them.
extern const QList<UnitPrefix> unitPrefixes;
