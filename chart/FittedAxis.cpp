// SPDX-License-Identifier: GPL-3.0-or-later
// The value axis fitted to the visible data: its ends, scale, grid lines and label digits.
#include "FittedAxis.h"

#include <QtGlobal>
#include <cmath>

FittedAxis FittedAxis::fit(double minimum, double maximum, double margin, int top, int bottom,
                           int decimals, double minimumSpacing)
{
    FittedAxis axis;
    double span = maximum - minimum;
    if (!(span > 0) || !std::isfinite(span)) {
        // A flat line sits in the middle of a range as wide as a tenth of its value.
        const double half = minimum != 0 && std::isfinite(minimum) ? std::fabs(minimum) / 20 : 1.0;
        minimum = std::isfinite(minimum) ? minimum - half : -1.0;
        maximum = std::isfinite(maximum) ? maximum + half : 1.0;
        span = maximum - minimum;
        margin = 0.0;
    }
    axis.low = minimum - span * margin;
    axis.high = maximum + span * margin;
    const double height = qMax(bottom - top, 1);
    axis.pixelsPerUnit = height / (axis.high - axis.low);
    axis.zeroRow = bottom + axis.pixelsPerUnit * axis.low;

    // Steps of 1, 2 and 5 times a power of ten, at least minimumSpacing pixels apart.
    const double rough = minimumSpacing / axis.pixelsPerUnit;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double multiple : {1.0, 2.0, 5.0, 10.0}) {
        if (multiple * power >= rough) {
            axis.step = multiple * power;
            break;
        }
    }
    if (!(axis.step > 0) || !std::isfinite(axis.step))
        return axis;
    axis.firstTick = std::ceil(axis.low / axis.step) * axis.step;
    axis.ticks = int(std::floor((axis.high - axis.firstTick) / axis.step + 1e-9)) + 1;
    axis.decimals = qMax(decimals, int(std::ceil(-std::log10(axis.step) - 1e-9)));
    axis.decimals = qBound(0, axis.decimals, 12);
    return axis;
}
