// SPDX-License-Identifier: GPL-3.0-or-later
// The lab plug-in under arbitrary broker messages; the first byte picks the topic.
#include "DmmData.h"
#include "LabDevices.h"
#include "LabLink.h"
#include "MqttClient.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

const QByteArray prefix = "lab";
const QByteArray base = "lab/bench-3/virtual-meter-simulation";
const char *const levels[] = {"status", "info", "reading", "command/result", "other"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The client is never opened: the link follows it without a broker.
    MqttClient client(MqttUrl{});
    LabDevices devices;
    LabLink link(&devices);
    link.setSampleRate(0);
    link.open(&client, base);
    int shown = 0;
    QObject::connect(&link, &LabLink::display, [&shown](const DmmData *reading) {
        // Every reading the host receives points to a mode and carries a valid time.
        if (!reading->mode() || !reading->dateTime().isValid())
            std::abort();
        ++shown;
        delete reading;
    });
    // One or more messages, separated by a NUL byte, each led by its topic's byte.
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    for (const QByteArray &message : input.split('\0')) {
        if (message.isEmpty())
            continue;
        const QByteArray topic =
            base + '/' + levels[uint8_t(message.at(0)) % (sizeof levels / sizeof *levels)];
        const QByteArray payload = message.mid(1);
        devices.take(prefix, topic, payload);
        link.take(topic, payload);
    }
    // Devices are listed once each, with a description.
    for (DeviceHandle handle : devices.handles()) {
        if (handle->description.isEmpty() || devices.baseOf(handle) != base)
            std::abort();
    }
    if (devices.count() > 1)
        std::abort();
    return 0;
}
