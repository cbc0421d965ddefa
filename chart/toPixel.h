// SPDX-License-Identifier: GPL-3.0-or-later
// Converts a computed pixel coordinate to int without leaving the painter's safe range.
#pragma once

#include <cmath>

// Limit far beyond any screen but well inside int and the rasterizer's fixed-point range.
constexpr double pixelLimit = 1 << 20;

// Clamps to +-pixelLimit, then truncates toward zero; NaN gives 0.
inline int toPixel(double coordinate)
{
    if (std::isnan(coordinate))
        return 0;
    if (coordinate > pixelLimit)
        return int(pixelLimit);
    if (coordinate < -pixelLimit)
        return -int(pixelLimit);
    return int(coordinate);
}
