// SPDX-License-Identifier: GPL-3.0-or-later
// A threshold with hysteresis, judged in the digits the meter's display shows.
#pragma once

#include <QString>
#include <QtGlobal>

// The threshold, the hysteresis and the value are compared as whole numbers of the display's
// last digit, so "5.000 V" is exactly one hysteresis of 0.1 V below 5.1 V, whatever binary
// rounding makes of 5.1 - 0.1. The logger's alarms and the window's limits both use it.
class LimitRule
{
public:
    enum Direction { Above, Below };

    explicit LimitRule(Direction direction = Above, double threshold = 0.0,
                       double hysteresis = 0.0);

    Direction direction() const { return m_direction; }
    double threshold() const { return m_threshold; }
    double hysteresis() const { return m_hysteresis; }

    // The value is in the unit's base unit; valueText and unit are as the display showed them
    // ("5.012", "mV"). An overload is beyond every threshold on its side; a value that is not
    // a number is on neither side.
    bool isBeyond(double value, const QString &valueText, const QString &unit) const;
    // True once for each crossing into the region beyond the threshold; the rule fires again
    // only after the value has come back by the hysteresis.
    bool crosses(double value, const QString &valueText, const QString &unit);
    void rearm() { m_beyond = false; }

private:
    // Compares value with threshold + offset, both in whole display digits: -1, 0 or 1.
    static int compare(double value, double threshold, double offset, const QString &valueText,
                       const QString &unit);

    Direction m_direction;
    double m_threshold;
    double m_hysteresis;
    bool m_beyond = false; // fired and not yet re-armed
};
