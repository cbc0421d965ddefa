// SPDX-License-Identifier: GPL-3.0-or-later
// The devices on offer: real bridges as last enumerated, then the virtual meter if asked for.
#include "DeviceList.h"

#include <QMetaObject>
#include <QMutexLocker>

// Keeps a record for every bridge path seen so far and, apart from it, the handles now on offer. A
// handle is the address of a record inside a separately allocated device, so it stays valid when
// the vector grows. Each update rebuilds the offered handles from one enumeration, while other
// threads may count, list or look up; one mutex guards both lists.
DeviceList::DeviceList(bool offerVirtualMeter, QObject *parent) : QObject(parent)
{
    if (!offerVirtualMeter)
        return;
    auto meter = std::make_unique<BridgeDevice>();
    meter->record.description = tr("Virtual meter (simulation)");
    meter->present = true;
    m_virtualMeter = meter.get();
    m_present.append(&meter->record);
    m_devices.push_back(std::move(meter));
}

int DeviceList::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_present.size();
}

QList<DeviceHandle> DeviceList::handles() const
{
    QMutexLocker lock(&m_mutex);
    return m_present;
}

// Handles are compared by address and not followed, so a null or unknown one just gives false. A
// device that has gone is still found, with present false in the copy.
bool DeviceList::lookup(DeviceHandle handle, BridgeDevice *device) const
{
    QMutexLocker lock(&m_mutex);
    for (const auto &known : m_devices) {
        if (&known->record == handle) {
            *device = *known;
            return true;
        }
    }
    return false;
}

void DeviceList::update(const QVector<BridgeInfo> &bridges)
{
    QMutexLocker lock(&m_mutex);
    for (const auto &known : m_devices) {
        if (!known->isVirtual())
            known->present = false;
    }
    QList<DeviceHandle> present;
    for (const BridgeInfo &bridge : bridges) {
        BridgeDevice *device = nullptr;
        for (const auto &known : m_devices) {
            if (known->path == bridge.path)
                device = known.get();
        }
        // A bridge that returns at a known path gets its old record back, so a handle selected
        // earlier works again.
        if (!device) {
            m_devices.push_back(std::make_unique<BridgeDevice>());
            device = m_devices.back().get();
            device->path = bridge.path;
            device->record.vendorId = bridge.vendorId;
            device->record.productId = bridge.productId;
            device->record.description = bridge.description;
            device->record.path = QString::fromLocal8Bit(bridge.path);
        }
        // Already marked in this pass: the enumeration named the path twice, and it is offered
        // once.
        if (device->present)
            continue;
        device->present = true;
        device->record.releaseNumber = bridge.releaseNumber;
        device->record.index = quint32(present.size());
        present.append(&device->record);
    }
    if (m_virtualMeter) {
        m_virtualMeter->record.index = quint32(present.size());
        present.append(&m_virtualMeter->record);
    }
    const bool changed = present.size() != m_present.size();
    m_present = present;
    if (changed) {
        const int count = present.size();
        // Queued, so that receivers run after the mutex is released and can call count() or
        // handles() without a deadlock.
        QMetaObject::invokeMethod(
            this, [this, count] { emit usbRefreshed(count); }, Qt::QueuedConnection);
    }
}
