// SPDX-License-Identifier: GPL-3.0-or-later
// A device as this plug-in keeps it: the host's record plus where to reach it.
#pragma once

#include "DeviceRecord.h"

#include <QByteArray>

struct BridgeDevice
{
    DeviceRecord record;
    QByteArray path; // the device node; empty for the virtual meter
    bool present = false;

    bool isVirtual() const { return path.isEmpty(); }
};
