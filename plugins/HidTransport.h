// SPDX-License-Identifier: GPL-3.0-or-later
// A HID device seen as feature reports out and interrupt reports in both directions.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class HidTransport
{
public:
    virtual ~HidTransport() = default;

    // The report ID is the first byte of every report.
    virtual bool sendFeatureReport(const QByteArray &report) = 0;
    virtual bool write(const QByteArray &report) = 0;
    // Waits up to timeoutMs for one input report and copies it, ID first, into buffer.
    // Returns its length, 0 when none arrived in time or the wait was interrupted, -1 when the
    // device is gone.
    virtual int read(quint8 *buffer, int size, int timeoutMs) = 0;
    // From any thread: a read waiting now, or the next one, returns 0 at once. A transport
    // whose wait cannot be cut short lets it run to its next report or its timeout.
    virtual void interrupt() {}
};
