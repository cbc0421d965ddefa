// Converts a computed pixel coordinate to int without leaving the painter's safe range.
#include "toPixel.h"

#include <cmath>

int toPixel(double coordinate)
{
    if (std::isnan(coordinate))
        return 0;
    if (coordinate > pixelLimit)
        return int(pixelLimit);
    if (coordinate < -pixelLimit)
        return -int(pixelLimit);
    return int(coordinate);
}
