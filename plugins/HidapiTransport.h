// SPDX-License-Identifier: GPL-3.0-or-later
// Real bridges on the USB bus, reached through hidapi's hidraw back end.
#pragma once

#include "BridgeInfo.h"
#include "HidTransport.h"

#include <QString>
#include <QVector>
#include <memory>

struct hid_device_;

class HidapiTransport : public HidTransport
{
public:
    static constexpr quint16 VendorId = 0x10C4;
    static constexpr quint16 ProductId = 0xEA80;

    // Both are serialised with each other; hidapi's own state is not thread-safe.
    static QVector<BridgeInfo> enumerate();
    static std::unique_ptr<HidapiTransport> open(const QByteArray &path, QString *error);
    // Frees hidapi's global state; the next enumerate or open sets it up again.
    static void shutdown();

    ~HidapiTransport() override;
    HidapiTransport(const HidapiTransport &) = delete;
    HidapiTransport &operator=(const HidapiTransport &) = delete;

    bool sendFeatureReport(const QByteArray &report) override;
    bool write(const QByteArray &report) override;
    int read(quint8 *buffer, int size, int timeoutMs) override;

private:
    explicit HidapiTransport(hid_device_ *device) : m_device(device) {}

    hid_device_ *m_device;
};
