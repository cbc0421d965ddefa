// SPDX-License-Identifier: GPL-3.0-or-later
// The USB side offered to the host: the device list, the selection and the bridge settings.
#pragma once

#include "BridgeBus.h"
#include "DeviceList.h"
#include "DeviceMonitor.h"
#include "HidTransport.h"
#include "ICP2110.h"
#include "ISerialDevice.h"
#include "SimulationMode.h"

#include <memory>

class BridgePort : public ISerialDevice, public ICP2110
{
public:
    static constexpr int DefaultBaudRate = 9600;

    // The virtual meter is offered unless the simulation is off. With watchBus, the bus is
    // enumerated on a thread of the port's own.
    BridgePort(SimulationMode simulation, std::unique_ptr<BridgeBus> bus, bool watchBus = true);
    ~BridgePort() override;
    BridgePort(const BridgePort &) = delete;
    BridgePort &operator=(const BridgePort &) = delete;

    QObject *object() override { return &m_devices; }

    // On this system the bridge is reached through hidapi; the library path is kept only.
    void setLibraryPath(const QString &path) override { m_libraryPath = path; }
    QString libraryPath() const { return m_libraryPath; }
    void setBaudRate(const int &baudRate) override { m_baudRate = baudRate; }
    int baudRate() const override { return m_baudRate; }
    int deviceCount() override { return m_devices.count(); }
    QList<DeviceHandle> devices() override { return m_devices.handles(); }
    void selectDevice(DeviceHandle device) override { m_selected = device; }

    DeviceList &deviceList() { return m_devices; }
    // A transport to the selected device, or null with the reason.
    std::unique_ptr<HidTransport> openSelected(QString *error);

private:
    SimulationMode m_simulation;
    std::unique_ptr<BridgeBus> m_bus;
    DeviceList m_devices;
    std::unique_ptr<DeviceMonitor> m_monitor;
    QString m_libraryPath;
    int m_baudRate = DefaultBaudRate;
    DeviceHandle m_selected = nullptr;
};
