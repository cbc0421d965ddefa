// SPDX-License-Identifier: GPL-3.0-or-later
// One bridge found on the USB bus by an enumeration.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct BridgeInfo
{
    QByteArray path; // the operating system's device node
    quint16 vendorId = 0;
    quint16 productId = 0;
    quint16 releaseNumber = 0;
    QString description;
};
