// The USB side offered to the host: the device list, the selection and the bridge settings.
#include "BridgePort.h"

#include "EmulatedBridge.h"
#include "HidapiTransport.h"

#include <QCoreApplication>
#include <QRandomGenerator>

BridgePort::BridgePort(bool watchBus)
{
    if (watchBus)
        m_monitor = std::make_unique<DeviceMonitor>(&m_devices);
}

BridgePort::~BridgePort()
{
    if (m_monitor)
        m_monitor->stop();
    HidapiTransport::shutdown();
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
    if (device.isVirtual())
        return std::make_unique<EmulatedBridge>(QRandomGenerator::global()->generate());
    return HidapiTransport::open(device.path, error);
}
