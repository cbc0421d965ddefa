// SPDX-License-Identifier: GPL-3.0-or-later
// The USB bus as hidapi sees it.
#include "HidapiBus.h"

#include "HidapiTransport.h"

HidapiBus::~HidapiBus()
{
    HidapiTransport::shutdown();
}

QVector<BridgeInfo> HidapiBus::enumerate()
{
    return HidapiTransport::enumerate();
}

std::unique_ptr<HidTransport> HidapiBus::open(const QByteArray &path, QString *error)
{
    return HidapiTransport::open(path, error);
}
