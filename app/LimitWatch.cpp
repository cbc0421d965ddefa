// SPDX-License-Identifier: GPL-3.0-or-later
// The window's upper and lower limits: which readings lie outside, and each crossing.
#include "LimitWatch.h"

#include "DmmData.h"
#include "Reading.h"
#include "SiUnit.h"

// Judges readings against an upper and a lower limit and counts those outside and the crossings.
// setLimits() builds one LimitRule per limit, check() runs a recorded reading through both and
// reports by signals, and isOutside() answers for a single reading without counting it. Readings
// in another unit than the limits' are passed over.
LimitWatch::LimitWatch(QObject *parent) : QObject(parent) {}

void LimitWatch::setLimits(const Limits &limits)
{
    m_limits = limits;
    m_upper = LimitRule(LimitRule::Above, limits.upper, limits.hysteresis);
    m_lower = LimitRule(LimitRule::Below, limits.lower, limits.hysteresis);
    // The old counts belong to the old limits. This emits countChanged() before limitsChanged()
    // follows.
    restartCount();
    emit limitsChanged();
}

bool LimitWatch::applies(const QString &unit) const
{
    // 100 mA says nothing about volts.
    return m_limits.baseUnit.isEmpty() || Reading::baseUnitOf(unit) == m_limits.baseUnit;
}

bool LimitWatch::isOutside(double value, const QString &valueText, const QString &unit) const
{
    if (!m_limits.isSet() || !applies(unit))
        return false;
    return (m_limits.hasUpper && m_upper.isBeyond(value, valueText, unit)) ||
           (m_limits.hasLower && m_lower.isBeyond(value, valueText, unit));
}

void LimitWatch::check(const DmmData &data)
{
    if (!m_limits.isSet() || !applies(data.unit()))
        return;
    const double value = data.value();
    const QString &text = data.valueText();
    const QString &unit = data.unit();
    const bool outside = isOutside(value, text, unit);
    // Both rules are asked in statements of their own, so a crossing of one limit does not keep
    // the other from seeing the reading.
    const bool aboveCrossed = m_limits.hasUpper && m_upper.crosses(value, text, unit);
    const bool belowCrossed = m_limits.hasLower && m_lower.crosses(value, text, unit);
    if (outside)
        ++m_outside;
    if (aboveCrossed || belowCrossed) {
        ++m_crossings;
        // The limit is held in the base unit, so it is written with the reading's base unit, which
        // also works when the limits name none.
        const QString limit = SiUnit::format(aboveCrossed ? m_limits.upper : m_limits.lower,
                                             Reading::baseUnitOf(unit));
        emit crossed((aboveCrossed ? tr("%1 %2 at %3: above the upper limit %4")
                                   : tr("%1 %2 at %3: below the lower limit %4"))
                         .arg(text.trimmed(), unit,
                              data.dateTime().toString(QStringLiteral("hh:mm:ss")), limit));
    }
    // One signal per reading, however many counters moved; listeners to crossed() already see the
    // new counts.
    if (outside || aboveCrossed || belowCrossed)
        emit countChanged();
}

void LimitWatch::restartCount()
{
    m_outside = 0;
    m_crossings = 0;
    m_upper.rearm();
    m_lower.rearm();
    emit countChanged();
}
