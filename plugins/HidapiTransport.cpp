// SPDX-License-Identifier: GPL-3.0-or-later
// Real bridges on the USB bus, reached through hidapi's hidraw back end.
#include "HidapiTransport.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <cerrno>
#include <hidapi.h>
#include <unistd.h>

namespace {

// Built on first use, which C++ makes thread-safe, and shared by enumerate(), open() and
// shutdown().
QMutex &hidapiMutex()
{
    static QMutex mutex;
    return mutex;
}

// hidapi leaves a string null when the device does not supply it; that becomes an empty QString.
QString fromWide(const wchar_t *text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

} // namespace

QVector<BridgeInfo> HidapiTransport::enumerate()
{
    QMutexLocker lock(&hidapiMutex());
    QVector<BridgeInfo> bridges;
    // Repeated calls do nothing once hidapi is set up. On failure the result is empty, which
    // DeviceList::update() takes as no bridge present.
    if (hid_init() != 0)
        return bridges;
    hid_device_info *list = hid_enumerate(VendorId, ProductId);
    for (const hid_device_info *info = list; info; info = info->next) {
        BridgeInfo bridge;
        bridge.path = info->path;
        bridge.vendorId = info->vendor_id;
        bridge.productId = info->product_id;
        bridge.releaseNumber = info->release_number;
        QString product = fromWide(info->product_string).trimmed();
        // Not translated: this runs on the enumeration thread, also while the application
        // object goes away.
        if (product.isEmpty())
            product = QStringLiteral("USB bridge");
        const QString serial = fromWide(info->serial_number).trimmed();
        // The two-argument arg() fills both places in one pass, so a percent sign in the product
        // name is not taken for a placeholder.
        bridge.description =
            serial.isEmpty() ? product : QStringLiteral("%1 (%2)").arg(product, serial);
        bridges.append(bridge);
    }
    // The entries and their strings belong to hidapi's list, so it is freed only after the loop
    // has read them.
    hid_free_enumeration(list);
    return bridges;
}

std::unique_ptr<HidapiTransport> HidapiTransport::open(const QByteArray &path, QString *error)
{
    QMutexLocker lock(&hidapiMutex());
    hid_device *device = hid_init() == 0 ? hid_open_path(path.constData()) : nullptr;
    // The constructor is private, which rules out std::make_unique. It only ever receives an open
    // handle, so the other methods need no null check.
    if (device)
        return std::unique_ptr<HidapiTransport>(new HidapiTransport(device));
    // hidapi reports no reason that tells a missing node from a forbidden one.
    if (::access(path.constData(), F_OK) != 0)
        *error = QCoreApplication::translate("HidapiTransport", "The device is gone.");
    else if (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES)
        *error = QCoreApplication::translate(
            "HidapiTransport", "Access to the device was denied; install the udev rule.");
    else
        *error = QCoreApplication::translate("HidapiTransport", "The device could not be opened.");
    return nullptr;
}

// Holding the same mutex keeps hidapi from being torn down in the middle of an enumeration or an
// open.
void HidapiTransport::shutdown()
{
    QMutexLocker lock(&hidapiMutex());
    hid_exit();
}

// The transport owns the handle and cannot be copied, so it is closed exactly once.
HidapiTransport::~HidapiTransport()
{
    hid_close(m_device);
}

// hidapi returns the number of bytes sent or -1, so a partial transfer counts as failure too.
bool HidapiTransport::sendFeatureReport(const QByteArray &report)
{
    const auto *data = reinterpret_cast<const unsigned char *>(report.constData());
    return hid_send_feature_report(m_device, data, size_t(report.size())) == report.size();
}

bool HidapiTransport::write(const QByteArray &report)
{
    const auto *data = reinterpret_cast<const unsigned char *>(report.constData());
    return hid_write(m_device, data, size_t(report.size())) == report.size();
}

// hidapi's results already fit the contract: the length, 0 on timeout, -1 on error. interrupt() is
// not overridden here, so a stopping LinkWorker waits for the next report or the timeout.
int HidapiTransport::read(quint8 *buffer, int size, int timeoutMs)
{
    return hid_read_timeout(m_device, buffer, size_t(size), timeoutMs);
}
