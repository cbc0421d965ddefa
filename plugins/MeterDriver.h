// SPDX-License-Identifier: GPL-3.0-or-later
// The meter side offered to the host: the link, its commands and the sampling options.
#pragma once

#include "IDmm.h"
#include "IMyDmm.h"
#include "MeterLink.h"

class BridgePort;

class MeterDriver : public IDmm, public IMyDmm
{
public:
    static constexpr int DefaultSamplePoints = 1000;

    explicit MeterDriver(BridgePort *port) : m_port(port) {}

    QObject *object() override { return &m_link; }
    // Opens the device chosen through the port's selectDevice; the argument names the port
    // itself and carries nothing more.
    bool open(ISerialDevice *device) override;
    void close() override { m_link.close(); }
    bool isOpen() const override { return m_link.isOpen(); }

    // Each byte is framed as one command; dropped while no link is open.
    void sendCommand(const QByteArray &command) override;
    bool skipRepeat() const override { return m_skipRepeat; }
    void setSkipRepeat(bool skip) override { m_skipRepeat = skip; }
    int sampleRate() const override { return m_link.sampleRate(); }
    void setSampleRate(int milliseconds) override { m_link.setSampleRate(milliseconds); }
    int samplePoints() const override { return m_samplePoints; }
    void setSamplePoints(int points) override { m_samplePoints = points; }
    bool infinite() const override { return m_infinite; }
    void setInfinite(bool infinite) override { m_infinite = infinite; }
    void runTest() override;
    void setModel(const QString &model) override { m_model = model; }
    QString model() const { return m_model; }

    MeterLink &link() { return m_link; }

private:
    BridgePort *m_port;
    MeterLink m_link;
    bool m_skipRepeat = false;
    int m_samplePoints = DefaultSamplePoints;
    bool m_infinite = false;
    QString m_model;
};
