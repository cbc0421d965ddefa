// SPDX-License-Identifier: GPL-3.0-or-later
// The USB bus as hidapi sees it.
#pragma once

#include "BridgeBus.h"

class HidapiBus : public BridgeBus
{
public:
    HidapiBus() = default;
    // Frees hidapi's global state.
    ~HidapiBus() override;
    HidapiBus(const HidapiBus &) = delete;
    HidapiBus &operator=(const HidapiBus &) = delete;

    QVector<BridgeInfo> enumerate() override;
    std::unique_ptr<HidTransport> open(const QByteArray &path, QString *error) override;
};
