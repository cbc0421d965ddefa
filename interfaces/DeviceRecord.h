// SPDX-License-Identifier: GPL-3.0-or-later
// A USB device as a plug-in lists it; the host shows its description and names it by path.
#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

struct DeviceRecord
{
    quint32 vendorId = 0;
    quint32 productId = 0;
    quint32 releaseNumber = 0;
    quint32 index = 0;
    QString description;
    QString path; // the device node, which stays the same while it is plugged in; empty for a
                  // virtual meter

    // The virtual meter is the one device that no USB vendor made.
    bool isVirtual() const { return vendorId == 0 && productId == 0; }
};

// Names a record owned by the plug-in; a list of devices never holds a null handle.
using DeviceHandle = DeviceRecord *;

Q_DECLARE_METATYPE(DeviceHandle)
