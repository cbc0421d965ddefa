// SPDX-License-Identifier: GPL-3.0-or-later
// Picks the SI prefix for a value and scales the value by it.
#include "pickUnitPrefix.h"

#include "unitPrefixes.h"

#include <QtGlobal>
#include <cmath>

double pickUnitPrefix(double value, double *scale, QString *symbol, int shift, int first, int last)
{
    if (value == 0.0) {
        *symbol = QStringLiteral(" ");
        return value;
    }

    const double magnitude = std::fabs(value);
    const int n = unitPrefixes.size();
    const int start = first >= 0 ? first : 0;
    const int end = (last == -1 || last >= n) ? n - 1 : last;

    int index = start;
    if (start <= end) {
        // A NaN compares false everywhere and so ends one past the range, like a tiny value.
        index = end + 1;
        for (int i = start; i <= end; ++i) {
            if (magnitude >= unitPrefixes.at(i).multiplier) {
                index = i;
                break;
            }
        }
    }

    const int k = qMax(qMin(index + shift, n - 1), 0);
    const double m = unitPrefixes.at(k).multiplier;
    // This exact form keeps the labels' rounding: 1000.0000000000001 for "m", 1e9 for "n".
    *scale = m / (m * m);
    *symbol = unitPrefixes.at(k).symbol;
    return *scale * value;
}
