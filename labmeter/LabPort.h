// SPDX-License-Identifier: GPL-3.0-or-later
// The device side of the lab's meters: the list of meters on the broker and the selection.
#pragma once

#include "ICP2110.h"
#include "ISerialDevice.h"
#include "LabDevices.h"

class LabPort : public ISerialDevice, public ICP2110
{
public:
    // Emits "usbRefreshed(int)" as meters appear on the broker.
    QObject *object() override { return &m_devices; }

    // No bridge of the computer's own is involved.
    void setLibraryPath(const QString &) override {}
    void setBaudRate(const int &) override {}
    int baudRate() const override { return 0; }
    int deviceCount() override { return m_devices.count(); }
    QList<DeviceHandle> devices() override { return m_devices.handles(); }
    void selectDevice(DeviceHandle device) override { m_selected = device; }

    LabDevices &deviceList() { return m_devices; }
    DeviceHandle selected() const { return m_selected; }

private:
    LabDevices m_devices;
    DeviceHandle m_selected = nullptr;
};
