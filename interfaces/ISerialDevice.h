// SPDX-License-Identifier: GPL-3.0-or-later
// The USB port interface of a meter plug-in.
#pragma once

#include <QtPlugin>

class ISerialDevice
{
public:
    virtual ~ISerialDevice() = default;

    // Emits "usbRefreshed(int)" with the number of devices present after each change.
    virtual QObject *object() = 0;
};

#define ISerialDevice_iid "com.davrin.ISerialDevice"
Q_DECLARE_INTERFACE(ISerialDevice, ISerialDevice_iid)
