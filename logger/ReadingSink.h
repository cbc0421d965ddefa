// SPDX-License-Identifier: GPL-3.0-or-later
// Where logged readings go: a file, a database or a broker.
#pragma once

#include <QString>
#include <QtGlobal>

struct Reading;
struct RunInfo;

class ReadingSink
{
public:
    virtual ~ReadingSink() = default;

    // Each returns false once the sink cannot go on; error() then says why.
    virtual bool write(const Reading &reading) = 0;
    // A reading of another program's run, the seq-th of that run: readings collected from a
    // broker. Only sinks whose records name each reading's run and device take them.
    virtual bool writeOf(const RunInfo &, qint64, const Reading &)
    {
        m_error = QStringLiteral("this output cannot name the run of each reading");
        return false;
    }
    // Makes everything written so far durable (or delivered, as far as the sink can).
    virtual bool sync() = 0;
    // The last sync of the run.
    virtual bool finish() = 0;
    // Removes what opening created when the run ends before its first reading.
    virtual void discard() {}

    QString error() const { return m_error; }
    // Readings made durable (or delivered) so far: what the run may say this sink holds.
    qint64 committed() const { return m_committed; }

protected:
    QString m_error;
    qint64 m_committed = 0;
};
