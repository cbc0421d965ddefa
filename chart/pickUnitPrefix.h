// SPDX-License-Identifier: GPL-3.0-or-later
// Picks the SI prefix for a value and scales the value by it.
#pragma once

#include <QString>

// Searches unitPrefixes[first..last] (-1: whole table) for the first multiplier not above
// |value|, moves the result by shift entries, writes 1/multiplier to *scale and the symbol
// to *symbol, and returns the scaled value. Zero only sets the symbol to " ".
double pickUnitPrefix(double value, double *scale, QString *symbol, int shift = 0, int first = -1,
                      int last = -1);
