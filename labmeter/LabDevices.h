// SPDX-License-Identifier: GPL-3.0-or-later
// The meters logged to the lab broker, as devices: learnt from their retained status and card.
#pragma once

#include "DeviceRecord.h"
#include "LabMessage.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <memory>
#include <vector>

class LabDevices : public QObject
{
    Q_OBJECT

public:
    // The bridge's USB ids stand for a real meter behind a logger; a simulated one has none,
    // as the virtual meter on this computer.
    static constexpr quint32 BridgeVendorId = 0x10c4;
    static constexpr quint32 BridgeProductId = 0xea80;

    explicit LabDevices(QObject *parent = nullptr) : QObject(parent) {}

    // The topic filters that bring every meter's status and card under the prefix.
    static QList<QByteArray> filters(const QByteArray &prefix);
    // A message on one of those filters; others are left alone.
    void take(const QByteArray &prefix, const QByteArray &topic, const QByteArray &payload);
    // Forgets every meter (another broker).
    void clear();

    int count() const { return int(m_present.size()); }
    QList<DeviceHandle> handles() const { return m_present; }
    // The meter's topic base (PREFIX/.../<device>) of a handle, or empty for none of this list.
    QByteArray baseOf(DeviceHandle handle) const;
    bool isOnline(const QByteArray &base) const;
    bool acceptsCommands(const QByteArray &base) const;

    // "bench-3 — Virtual meter (simulation) (lab broker)": the levels between the prefix and
    // the device, the device's description, the broker; ", offline" while it says so.
    static QString description(const QString &place, const QString &device, bool online);

signals:
    void usbRefreshed(int count);
    // A meter's status or card changed.
    void changed(const QByteArray &base);
    // The broker refused the login or TLS failed for good: no meter will be listed.
    void refused(const QString &reason);

private:
    struct Meter
    {
        QByteArray base;
        QString place; // the levels between the prefix and the device
        QString slug;  // the device's own level
        bool online = false;
        bool hasInfo = false;
        LabMessage::Info info;
        std::unique_ptr<DeviceRecord> record;
    };

    Meter *find(const QByteArray &base) const;
    void describe(Meter *meter);

    // Records are never freed before the list: the host may still hold a handle to one.
    std::vector<std::unique_ptr<Meter>> m_meters;
    QList<DeviceHandle> m_present;
};
