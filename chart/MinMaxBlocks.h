// SPDX-License-Identifier: GPL-3.0-or-later
// A growing array of values with the finite extremes of every block of 16 and of 256, and the
// statistics of every block of 256.
#pragma once

#include "RunningStats.h"

#include <QVector>
#include <QtGlobal>

// Range queries skip whole blocks by their extremes, so they touch one entry per 256 values
// and only the blocks and values that can hold the answer. Non-finite values are stored
// but take no part in the extremes; their positions are kept in order, as line breaks.
class MinMaxBlocks
{
public:
    MinMaxBlocks() { clear(); }

    void append(double value);
    // The same for each of values in order; values is empty afterwards.
    void append(QVector<double> &&values);
    void clear();
    int size() const { return m_values.size(); }
    double at(int index) const { return m_values.at(index); }
    // Asks for the value to be brought into the cache before it is read.
    void prefetch(int index) const
    {
#if defined(__GNUC__)
        __builtin_prefetch(m_values.constData() + index);
#else
        Q_UNUSED(index);
#endif
    }

    // Smallest and largest finite value in [first, last]; false when there is none.
    bool minMax(int first, int last, double *min, double *max) const;
    // Index of the first non-finite value at or after index, or -1.
    int nextBreak(int index) const;
    // Statistics of the finite values in [first, last]: whole blocks are merged, only the
    // values of the partial blocks at either end are visited.
    RunningStats stats(int first, int last) const;
    // How many values in [first, last] are not finite.
    int breakCount(int first, int last) const;

    // First (last) index in [first, last] whose value satisfies valueTest, or -1. blockTest
    // gets a block's finite minimum and maximum and says whether the block may hold such a
    // value; it must never say no where one is.
    template <typename BlockTest, typename ValueTest>
    int findFirst(int first, int last, BlockTest blockTest, ValueTest valueTest) const
    {
        last = qMin(last, size() - 1);
        int i = qMax(first, 0);
        while (i <= last) {
            // A large block that cannot hold the answer cannot hold it in any part either.
            const int large = i / largeBlockSize;
            if (!blockTest(m_largeMin.at(large), m_largeMax.at(large))) {
                i = large * largeBlockSize + largeBlockSize;
                continue;
            }
            const int block = i / blockSize;
            const int blockLast = qMin(block * blockSize + blockSize - 1, last);
            if (blockTest(m_min.at(block), m_max.at(block))) {
                for (int j = i; j <= blockLast; ++j) {
                    if (valueTest(m_values.at(j)))
                        return j;
                }
            }
            i = blockLast + 1;
        }
        return -1;
    }
    template <typename BlockTest, typename ValueTest>
    int findLast(int first, int last, BlockTest blockTest, ValueTest valueTest) const
    {
        first = qMax(first, 0);
        int i = qMin(last, size() - 1);
        while (i >= first) {
            const int large = i / largeBlockSize;
            if (!blockTest(m_largeMin.at(large), m_largeMax.at(large))) {
                i = large * largeBlockSize - 1;
                continue;
            }
            const int block = i / blockSize;
            const int blockFirst = qMax(block * blockSize, first);
            if (blockTest(m_min.at(block), m_max.at(block))) {
                for (int j = i; j >= blockFirst; --j) {
                    if (valueTest(m_values.at(j)))
                        return j;
                }
            }
            i = blockFirst - 1;
        }
        return -1;
    }

private:
    // Takes the value at index into the blocks and statistics; those before it are in already.
    void account(int index);

    static constexpr int blockSize = 16;
    static constexpr int largeBlockSize = 16 * blockSize;

    QVector<double> m_values;
    QVector<int> m_breaks;
    QVector<double> m_min;
    QVector<double> m_max;
    QVector<double> m_largeMin;
    QVector<double> m_largeMax;
    QVector<RunningStats> m_largeStats;
    RunningStats m_allStats;
    // Extremes of all values, so that the whole series costs nothing to measure.
    double m_allMin;
    double m_allMax;
};
