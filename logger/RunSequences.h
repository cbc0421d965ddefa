// SPDX-License-Identifier: GPL-3.0-or-later
// Which numbered readings of each run have arrived: repeats are known, and gaps told once.
#pragma once

#include <QByteArray>
#include <QHash>
#include <map>

class RunSequences
{
public:
    struct Gap
    {
        qint64 first = 0;
        qint64 last = 0;
    };

    // True when reading seq of the run is new. A number past the next one expected opens a gap
    // of those skipped, returned once in *gap (first 0 otherwise); a late reading that fills
    // part of a gap is new. A run's first reading starts it at any number: readings before
    // it were published before this program listened.
    bool take(const QByteArray &runId, qint64 seq, Gap *gap);
    // Readings of open gaps, over every run.
    qint64 missing() const { return m_missing; }

private:
    struct Run
    {
        qint64 next = 0;
        std::map<qint64, qint64> gaps; // first -> last, never touching
    };

    QHash<QByteArray, Run> m_runs;
    qint64 m_missing = 0;
};
