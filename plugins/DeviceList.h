// SPDX-License-Identifier: GPL-3.0-or-later
// The devices on offer: real bridges as last enumerated, then the virtual meter if asked for.
#pragma once

#include "BridgeDevice.h"
#include "BridgeInfo.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QVector>
#include <memory>
#include <vector>

class DeviceList : public QObject
{
    Q_OBJECT

public:
    explicit DeviceList(bool offerVirtualMeter, QObject *parent = nullptr);

    int count() const;
    QList<DeviceHandle> handles() const;
    // Copies what a handle names; false when the handle is not one of this list's.
    bool lookup(DeviceHandle handle, BridgeDevice *device) const;
    // Takes the bridges found by an enumeration; safe from any thread. A change of the count
    // is signalled on this object's thread.
    void update(const QVector<BridgeInfo> &bridges);

signals:
    void usbRefreshed(int count);

private:
    mutable QMutex m_mutex;
    // Records are never freed before the list: the host may still hold a handle to one whose
    // device has gone.
    std::vector<std::unique_ptr<BridgeDevice>> m_devices;
    BridgeDevice *m_virtualMeter = nullptr;
    QList<DeviceHandle> m_present;
};
