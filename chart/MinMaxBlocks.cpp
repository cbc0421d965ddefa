// SPDX-License-Identifier: GPL-3.0-or-later
// A growing array of values with the finite extremes of every block of 16 and of 256, and the
// statistics of every block of 256.
#include "MinMaxBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Starting point of the extremes: a minimum begins at plus infinity and a maximum at minus
// infinity, so the first finite value replaces both. Where no finite value comes, the minimum
// stays above the maximum, which minMax reports as false.
const double positiveInfinity = std::numeric_limits<double>::infinity();
}

void MinMaxBlocks::append(double value)
{
    m_values.append(value);
    account(m_values.size() - 1);
}

void MinMaxBlocks::append(QVector<double> &&values)
{
    // Existing values fix the index at which the new ones start, so the array can't be taken over
    // and each value is appended singly.
    if (!m_values.isEmpty()) {
        for (double value : qAsConst(values))
            append(value);
        values.clear();
        return;
    }
    // A whole series at once: its array is taken over, and the blocks are built over it in
    // the order single appends would have built them.
    m_values.swap(values);
    values.clear();
    // The extra entry covers a last block that is only partly filled: 1000 values need 3 full
    // large blocks and a fourth for the rest.
    m_min.reserve(m_values.size() / blockSize + 1);
    m_max.reserve(m_values.size() / blockSize + 1);
    m_largeMin.reserve(m_values.size() / largeBlockSize + 1);
    m_largeMax.reserve(m_values.size() / largeBlockSize + 1);
    m_largeStats.reserve(m_values.size() / largeBlockSize + 1);
    for (int index = 0; index < m_values.size(); ++index)
        account(index);
}

// Must run once per index in ascending order, because a block is opened only when its number
// equals the count of blocks so far. Index 256, for example, opens block 16 and large block 1.
void MinMaxBlocks::account(int index)
{
    const double value = m_values.at(index);
    const int block = index / blockSize;
    if (block == m_min.size()) {
        m_min.append(positiveInfinity);
        m_max.append(-positiveInfinity);
    }
    const int large = index / largeBlockSize;
    if (large == m_largeMin.size()) {
        m_largeMin.append(positiveInfinity);
        m_largeMax.append(-positiveInfinity);
        m_largeStats.append(RunningStats());
    }
    // The blocks are opened before this return, so they have entries even when they start with
    // such a value. Ascending indices keep m_breaks sorted for the binary searches.
    if (!std::isfinite(value)) {
        m_breaks.append(index);
        return;
    }
    m_min[block] = qMin(m_min.at(block), value);
    m_max[block] = qMax(m_max.at(block), value);
    m_largeMin[large] = qMin(m_largeMin.at(large), value);
    m_largeMax[large] = qMax(m_largeMax.at(large), value);
    m_allMin = qMin(m_allMin, value);
    m_allMax = qMax(m_allMax, value);
    m_largeStats[large].add(value);
    m_allStats.add(value);
}

// The constructor relies on this too: m_allMin and m_allMax get their first values here.
void MinMaxBlocks::clear()
{
    m_values.clear();
    m_breaks.clear();
    m_min.clear();
    m_max.clear();
    m_largeMin.clear();
    m_largeMax.clear();
    m_largeStats.clear();
    m_allStats = RunningStats();
    m_allMin = positiveInfinity;
    m_allMax = -positiveInfinity;
}

bool MinMaxBlocks::minMax(int first, int last, double *min, double *max) const
{
    last = qMin(last, size() - 1);
    int i = qMax(first, 0);
    // An empty series also ends up here when last is -1 or more, and its untouched extremes give
    // false.
    if (i == 0 && last == size() - 1) {
        *min = m_allMin;
        *max = m_allMax;
        return *min <= *max;
    }
    *min = positiveInfinity;
    *max = -positiveInfinity;
    while (i <= last) {
        // Stored extremes count only if the range covers the whole block. For 10 to 600 in a
        // longer series, 10 to 15 are read singly, 16 to 255 by small blocks, 256 to 511 as one
        // large block, 512 to 591 by small blocks and 592 to 600 singly.
        if (i % largeBlockSize == 0 && i + largeBlockSize - 1 <= last) {
            const int large = i / largeBlockSize;
            *min = qMin(*min, m_largeMin.at(large));
            *max = qMax(*max, m_largeMax.at(large));
            i += largeBlockSize;
            continue;
        }
        const int block = i / blockSize;
        const int blockFirst = block * blockSize;
        const int blockLast = qMin(blockFirst + blockSize - 1, last);
        if (i == blockFirst && blockLast == blockFirst + blockSize - 1) {
            *min = qMin(*min, m_min.at(block));
            *max = qMax(*max, m_max.at(block));
        } else {
            for (int j = i; j <= blockLast; ++j) {
                const double v = m_values.at(j);
                if (std::isfinite(v)) {
                    *min = qMin(*min, v);
                    *max = qMax(*max, v);
                }
            }
        }
        i = blockLast + 1;
    }
    return *min <= *max;
}

int MinMaxBlocks::nextBreak(int index) const
{
    const auto it = std::lower_bound(m_breaks.cbegin(), m_breaks.cend(), index);
    return it == m_breaks.cend() ? -1 : *it;
}

RunningStats MinMaxBlocks::stats(int first, int last) const
{
    last = qMin(last, size() - 1);
    first = qMax(first, 0);
    // The whole series in the order the values came, as a reader of them all would count.
    if (first == 0 && last == size() - 1)
        return m_allStats;
    RunningStats result;
    int i = first;
    while (i <= last) {
        if (i % largeBlockSize == 0 && i + largeBlockSize - 1 <= last) {
            result.merge(m_largeStats.at(i / largeBlockSize));
            i += largeBlockSize;
            continue;
        }
        // Statistics exist only per large block, so a partial one is read value by value up to its
        // end or last. For 300 to 1000, that means 300 to 511 and 768 to 1000, with 512 to 767
        // merged whole.
        const int partLast = qMin((i / largeBlockSize + 1) * largeBlockSize - 1, last);
        RunningStats part;
        for (; i <= partLast; ++i) {
            const double v = m_values.at(i);
            if (std::isfinite(v))
                part.add(v);
        }
        result.merge(part);
    }
    return result;
}

int MinMaxBlocks::breakCount(int first, int last) const
{
    if (first > last)
        return 0;
    const auto begin = std::lower_bound(m_breaks.cbegin(), m_breaks.cend(), first);
    // The end is the first break past last, so both bounds are inclusive: with breaks at 3, 7 and
    // 20, the range 3 to 7 gives 2.
    const auto end = std::upper_bound(begin, m_breaks.cend(), last);
    return int(end - begin);
}
