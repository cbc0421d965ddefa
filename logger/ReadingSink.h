// SPDX-License-Identifier: GPL-3.0-or-later
// Where logged readings go: a file, a database or a broker.
#pragma once

#include <QString>
#include <QtGlobal>

struct Reading;

class ReadingSink
{
public:
    virtual ~ReadingSink() = default;

    // Each returns false once the sink cannot go on; error() then says why.
    virtual bool write(const Reading &reading) = 0;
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
