// SPDX-License-Identifier: GPL-3.0-or-later
// The USB side offered to the host: the device list, the selection and the bridge settings.
#include "BridgePort.h"

#include "EmulatedBridge.h"

#include <QCoreApplication>
#include <QRandomGenerator>

BridgePort::BridgePort(SimulationMode simulation, std::unique_ptr<BridgeBus> bus, bool watchBus)
    : m_simulation(simulation), m_bus(std::move(bus)), m_devices(simulation != SimulationMode::Off)
{
    if (watchBus)
        m_monitor = std::make_unique<DeviceMonitor>(&m_devices, m_bus.get());
}

BridgePort::~BridgePort()
{
    // The enumeration thread uses the bus until it is joined.
    if (m_monitor)
        m_monitor->stop();
}

std::unique_ptr<HidTransport> BridgePort::openSelected(QString *error)
{
    BridgeDevice device;
    if (!m_selected || !m_devices.lookup(m_selected, &device)) {
        *error = QCoreApplication::translate("BridgePort", "No device is selected.");
        return nullptr;
    }
    if (!device.present) {
        *error = QCoreApplication::translate("BridgePort", "The device is gone.");
        return nullptr;
    }
    if (device.isVirtual()) {
        const auto pace = m_simulation == SimulationMode::Fast ? EmulatedBridge::Unpaced
                                                               : EmulatedBridge::MeterPace;
        return std::make_unique<EmulatedBridge>(QRandomGenerator::global()->generate(), pace);
    }
    return m_bus->open(device.path, error);
}
