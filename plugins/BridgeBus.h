// SPDX-License-Identifier: GPL-3.0-or-later
// Where real bridges are found and opened: the USB bus, or a stand-in for it.
#pragma once

#include "BridgeInfo.h"
#include "HidTransport.h"

#include <QString>
#include <QVector>
#include <memory>

class BridgeBus
{
public:
    virtual ~BridgeBus() = default;

    // Both are called from the enumeration thread and the host's thread alike.
    virtual QVector<BridgeInfo> enumerate() = 0;
    // Null with the reason when the device cannot be opened.
    virtual std::unique_ptr<HidTransport> open(const QByteArray &path, QString *error) = 0;
};
