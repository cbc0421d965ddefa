// SPDX-License-Identifier: GPL-3.0-or-later
// The HID-to-UART bridge interface of a meter plug-in.
#pragma once

#include "DeviceRecord.h"

#include <QList>
#include <QString>
#include <QtPlugin>

class ICP2110
{
public:
    virtual ~ICP2110() = default;

    virtual void setLibraryPath(const QString &path) = 0;
    virtual void setBaudRate(const int &baudRate) = 0;
    virtual int baudRate() const = 0;
    virtual int deviceCount() = 0;
    virtual QList<DeviceHandle> devices() = 0;
    // The device that the next open uses; null means none.
    virtual void selectDevice(DeviceHandle device) = 0;
};

#define ICP2110_iid "com.davrin.ICP2110"
Q_DECLARE_INTERFACE(ICP2110, ICP2110_iid)
