// SPDX-License-Identifier: GPL-3.0-or-later
// Which numbered readings of each run have arrived: repeats are known, and gaps told once.
#include "RunSequences.h"

bool RunSequences::take(const QByteArray &runId, qint64 seq, Gap *gap)
{
    *gap = Gap();
    auto found = m_runs.find(runId);
    if (found == m_runs.end()) {
        m_runs.insert(runId, Run{seq + 1, {}});
        return true;
    }
    Run &run = found.value();
    if (seq >= run.next) {
        if (seq > run.next) {
            *gap = {run.next, seq - 1};
            run.gaps.emplace(run.next, seq - 1);
            m_missing += seq - run.next;
        }
        run.next = seq + 1;
        return true;
    }
    // Behind the newest: new only when it lies in a gap.
    auto after = run.gaps.upper_bound(seq);
    if (after == run.gaps.begin())
        return false;
    const auto inside = std::prev(after);
    const qint64 first = inside->first;
    const qint64 last = inside->second;
    if (seq > last)
        return false;
    run.gaps.erase(inside);
    if (first < seq)
        run.gaps.emplace(first, seq - 1);
    if (seq < last)
        run.gaps.emplace(seq + 1, last);
    --m_missing;
    return true;
}
