// SPDX-License-Identifier: GPL-3.0-or-later
// The value axis fitted to the visible data: its ends, scale, grid lines and label digits.
#pragma once

// Values here are in the chart's scaled units; rows count down from the plot's top.
struct FittedAxis
{
    double low = 0.0;  // the value at the plot's bottom row
    double high = 0.0; // the value at its top row
    double pixelsPerUnit = 0.0;
    double zeroRow = 0.0; // the row where 0 would lie, usually far outside the plot
    double step = 0.0;    // between grid lines; 0 for none
    double firstTick = 0.0;
    int ticks = 0;
    int decimals = 0; // enough to tell neighbouring labels apart

    // minimum and maximum: the data's range (equal for a flat line); margin: the share of the
    // span left free above and below, none for an exact range such as a zoomed one.
    static FittedAxis fit(double minimum, double maximum, double margin, int top, int bottom,
                          int decimals, double minimumSpacing);
    double rowOf(double value) const { return zeroRow - pixelsPerUnit * value; }
    double valueAt(double row) const { return (zeroRow - row) / pixelsPerUnit; }
};
