// SPDX-License-Identifier: GPL-3.0-or-later
// The meters of a lab broker offered through the meter interfaces, and the broker's address.
#pragma once

#include "ILabBroker.h"
#include "LabDriver.h"
#include "LabPort.h"

#include <memory>

class MqttClient;

class LabMeter : public LabPort, public LabDriver, public ILabBroker
{
public:
    LabMeter();
    ~LabMeter() override;
    LabMeter(const LabMeter &) = delete;
    LabMeter &operator=(const LabMeter &) = delete;

    QString setBroker(const QString &url, const QString &user, const QString &caFile,
                      const QByteArray &password) override;
    QObject *brokerObject() override { return &deviceList(); }
    // The meter chosen through selectDevice; the argument carries nothing more.
    bool open(ISerialDevice *device) override;

private:
    std::unique_ptr<MqttClient> m_client;
    QByteArray m_prefix;
};
