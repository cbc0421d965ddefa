// SPDX-License-Identifier: GPL-3.0-or-later
// A threshold with hysteresis, judged in the digits the meter's display shows.
#include "LimitRule.h"

#include "SiUnit.h"

#include <cmath>

namespace {

// Digits after the decimal point of a display text such as "-0.0123"; 0 when it has none.
int decimalsOf(const QString &valueText)
{
    const int point = valueText.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int digits = 0;
    for (int i = point + 1; i < valueText.size() && valueText.at(i).isDigit(); ++i)
        ++digits;
    return digits;
}

int sign(double difference)
{
    return difference > 0 ? 1 : difference < 0 ? -1 : 0;
}

} // namespace

LimitRule::LimitRule(Direction direction, double threshold, double hysteresis)
    : m_direction(direction), m_threshold(threshold), m_hysteresis(hysteresis)
{
}

int LimitRule::compare(double value, double threshold, double offset, const QString &valueText,
                       const QString &unit)
{
    if (!std::isfinite(value))
        return sign(value);
    double factor = 1.0;
    QString base;
    SiUnit::split(unit, &factor, &base);
    // Powers of ten up to 10^22 are exact doubles.
    const double digits = std::pow(10.0, qMin(decimalsOf(valueText), 15));
    const double v = std::round(value / factor * digits);
    const double t = std::round(threshold / factor * digits);
    const double o = std::round(offset / factor * digits);
    // Beyond 2^53 whole digits the rounding above no longer names one digit.
    const double limit = 9007199254740992.0;
    if (std::fabs(v) < limit && std::fabs(t) < limit && std::fabs(o) < limit)
        return sign(v - (t + o));
    return sign(value - (threshold + offset));
}

bool LimitRule::isBeyond(double value, const QString &valueText, const QString &unit) const
{
    if (std::isnan(value))
        return false;
    const int side = compare(value, m_threshold, 0.0, valueText, unit);
    return m_direction == Above ? side > 0 : side < 0;
}

bool LimitRule::crosses(double value, const QString &valueText, const QString &unit)
{
    if (std::isnan(value))
        return false;
    if (m_beyond) {
        // Re-armed only once the value is back by the hysteresis.
        m_beyond = m_direction == Above
                       ? compare(value, m_threshold, -m_hysteresis, valueText, unit) > 0
                       : compare(value, m_threshold, m_hysteresis, valueText, unit) < 0;
        return false;
    }
    m_beyond = isBeyond(value, valueText, unit);
    return m_beyond;
}
