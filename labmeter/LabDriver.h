// SPDX-License-Identifier: GPL-3.0-or-later
// The meter side of the lab's meters: the link, its commands and the sampling options.
#pragma once

#include "IDmm.h"
#include "IMyDmm.h"
#include "LabLink.h"

class LabDriver : public IDmm, public IMyDmm
{
public:
    static constexpr int DefaultSamplePoints = 1000;
    static constexpr int DefaultSampleRate = 500;

    explicit LabDriver(LabDevices *devices) : m_link(devices)
    {
        m_link.setSampleRate(DefaultSampleRate);
    }

    // Emits "opened()", "closed()", "message(QString)", "display(const DmmData *)" and
    // "commandsAccepted(bool)".
    QObject *object() override { return &m_link; }
    void close() override { m_link.close(); }
    bool isOpen() const override { return m_link.isOpen(); }

    // Each byte goes out as the key's name; dropped while the meter takes no commands.
    void sendCommand(const QByteArray &command) override
    {
        for (char code : command)
            m_link.sendCommand(quint8(code));
    }
    bool skipRepeat() const override { return m_skipRepeat; }
    void setSkipRepeat(bool skip) override { m_skipRepeat = skip; }
    int sampleRate() const override { return m_link.sampleRate(); }
    void setSampleRate(int milliseconds) override { m_link.setSampleRate(milliseconds); }
    int samplePoints() const override { return m_samplePoints; }
    void setSamplePoints(int points) override { m_samplePoints = points; }
    bool infinite() const override { return m_infinite; }
    void setInfinite(bool infinite) override { m_infinite = infinite; }
    // The display test is a key of the meter on the bench only.
    void runTest() override {}
    void setModel(const QString &) override {}

    LabLink &link() { return m_link; }

private:
    LabLink m_link;
    bool m_skipRepeat = false;
    int m_samplePoints = DefaultSamplePoints;
    bool m_infinite = false;
};
