// SPDX-License-Identifier: GPL-3.0-or-later
// Count, extremes, mean and deviation of a stream of values, in constant memory.
#pragma once

#include <QtGlobal>

// Welford's update per value and Chan's merge of two parts: both keep the deviations from
// the running mean, so a large offset with a small spread keeps its digits.
class RunningStats
{
public:
    void add(double value);
    void merge(const RunningStats &other);

    qint64 count() const { return m_count; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double mean() const { return m_mean; }
    // The sample standard deviation; 0 for fewer than two values.
    double standardDeviation() const;

private:
    qint64 m_count = 0;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    double m_mean = 0.0;
    double m_sumOfSquares = 0.0; // of the deviations from the mean
};
