// SPDX-License-Identifier: GPL-3.0-or-later
// Count, extremes, mean and deviation of a stream of values, in constant memory.
#include "RunningStats.h"

#include <cmath>

// Folds values into a count, extremes, a mean and a sum of squared deviations, singly or by
// merging two parts, and works out the deviation only when asked.
void RunningStats::add(double value)
{
    if (m_count == 0)
        m_minimum = m_maximum = value;
    ++m_count;
    const double delta = value - m_mean;
    m_mean += delta / double(m_count);
    // One factor uses the old mean, the other the new: 2 then 4 gives 2 * (4 - 3) = 2.
    m_sumOfSquares += delta * (value - m_mean);
    m_minimum = qMin(m_minimum, value);
    m_maximum = qMax(m_maximum, value);
}

void RunningStats::merge(const RunningStats &other)
{
    if (other.m_count == 0)
        return;
    // Copied whole, or the initial zeros would enter the extremes.
    if (m_count == 0) {
        *this = other;
        return;
    }
    const double count = double(m_count + other.m_count);
    const double delta = other.m_mean - m_mean;
    m_mean += delta * double(other.m_count) / count;
    m_sumOfSquares +=
        other.m_sumOfSquares + delta * delta * double(m_count) * double(other.m_count) / count;
    m_count += other.m_count;
    m_minimum = qMin(m_minimum, other.m_minimum);
    m_maximum = qMax(m_maximum, other.m_maximum);
}

double RunningStats::standardDeviation() const
{
    return m_count > 1 ? std::sqrt(m_sumOfSquares / double(m_count - 1)) : 0.0;
}
