// SPDX-License-Identifier: GPL-3.0-or-later
// A transport that records what is sent and plays back scripted input reports.
#pragma once

#include "HidTransport.h"

#include <QList>
#include <cstring>

class RecordingTransport : public HidTransport
{
public:
    bool sendFeatureReport(const QByteArray &report) override
    {
        features.append(report);
        return true;
    }
    bool write(const QByteArray &report) override
    {
        writes.append(report);
        return true;
    }
    // Plays the scripted reports in turn, then reports the device gone.
    int read(quint8 *buffer, int size, int) override
    {
        if (input.isEmpty())
            return -1;
        const QByteArray report = input.takeFirst();
        const int length = qMin(size, int(report.size()));
        std::memcpy(buffer, report.constData(), size_t(length));
        return length;
    }

    QList<QByteArray> features;
    QList<QByteArray> writes;
    QList<QByteArray> input;
};
