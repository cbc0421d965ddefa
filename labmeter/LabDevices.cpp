// SPDX-License-Identifier: GPL-3.0-or-later
// The meters logged to the lab broker, as devices: learnt from their retained status and card.
#include "LabDevices.h"

#include <QCoreApplication>

namespace {

// A logger's prefix may add up to this many levels below the lab's: "lab/bench-3".
constexpr int MaxPlaceLevels = 2;

} // namespace

// One "+" matches exactly one topic level, so each depth needs its own pair of filters. With
// MaxPlaceLevels at 2 and the prefix "lab", the pairs start with "lab/+", "lab/+/+" and
// "lab/+/+/+", six filters in all. take() accepts the same depths, so both follow the constant
// together.
QList<QByteArray> LabDevices::filters(const QByteArray &prefix)
{
    QList<QByteArray> list;
    QByteArray levels = prefix + "/+";
    for (int i = 0; i <= MaxPlaceLevels; ++i) {
        list << levels + '/' + LabMessage::statusLevel << levels + '/' + LabMessage::infoLevel;
        levels += "/+";
    }
    return list;
}

QString LabDevices::description(const QString &place, const QString &device, bool online)
{
    const QString broker = online
                               ? QCoreApplication::translate("LabDevices", "lab broker")
                               : QCoreApplication::translate("LabDevices", "lab broker, offline");
    // The two-argument arg() fills both places in one pass, so a "%1" inside a meter's own text
    // stays as it is.
    const QString name = QStringLiteral("%1 (%2)").arg(device, broker);
    return place.isEmpty() ? name : QStringLiteral("%1 — %2").arg(place, name);
}

LabDevices::Meter *LabDevices::find(const QByteArray &base) const
{
    for (const auto &meter : m_meters) {
        if (meter->base == base)
            return meter.get();
    }
    return nullptr;
}

// Compares addresses and never follows the handle, so a null or foreign one just gives an empty
// base. It searches m_meters, not m_present, so a handle from before clear() is still found.
QByteArray LabDevices::baseOf(DeviceHandle handle) const
{
    for (const auto &meter : m_meters) {
        if (meter->record.get() == handle)
            return meter->base;
    }
    return QByteArray();
}

bool LabDevices::isOnline(const QByteArray &base) const
{
    const Meter *meter = find(base);
    return meter && meter->online;
}

bool LabDevices::acceptsCommands(const QByteArray &base) const
{
    const Meter *meter = find(base);
    return meter && meter->hasInfo && meter->info.acceptsCommands;
}

// Empties the list shown to the host but keeps the Meter objects, as handles point into them. A
// meter whose base turns up again gets its old record back through find().
void LabDevices::clear()
{
    const bool hadAny = !m_present.isEmpty();
    m_present.clear();
    for (const auto &meter : m_meters)
        meter->online = false;
    if (hadAny)
        emit usbRefreshed(0);
}

void LabDevices::take(const QByteArray &prefix, const QByteArray &topic, const QByteArray &payload)
{
    if (!topic.startsWith(prefix + '/'))
        return;
    QList<QByteArray> levels = topic.mid(prefix.size() + 1).split('/');
    // At least the device and the kind, at most two place levels more: 2 to 4 levels after the
    // prefix.
    if (levels.size() < 2 || levels.size() > MaxPlaceLevels + 2)
        return;
    const QByteArray kind = levels.takeLast();
    const bool status = kind == LabMessage::statusLevel;
    if (!status && kind != LabMessage::infoLevel)
        return;
    const QByteArray base = topic.left(topic.size() - kind.size() - 1);
    Meter *meter = find(base);
    // An empty retained message clears the topic: a meter that is gone for good.
    if (payload.isEmpty() && !meter)
        return;
    if (!meter) {
        auto added = std::make_unique<Meter>();
        added->base = base;
        // Taking the device's level off leaves just the place in levels, so this must come before
        // the loop. For "lab/bench-3/dmm" under "lab", the slug is "dmm" and the place "bench-3".
        added->slug = QString::fromUtf8(levels.takeLast());
        QStringList place;
        for (const QByteArray &level : qAsConst(levels))
            place << QString::fromUtf8(level);
        added->place = place.join(QLatin1Char('/'));
        added->record = std::make_unique<DeviceRecord>();
        added->record->path = QString::fromUtf8(base);
        meter = added.get();
        m_meters.push_back(std::move(added));
    }
    if (status) {
        // Any other payload, an empty one too, counts as offline.
        meter->online = payload == "online";
    } else {
        LabMessage::Info info;
        meter->hasInfo = LabMessage::parseInfo(payload, &info);
        // A card that can't be parsed also wipes the earlier one, so no old command permission or
        // name lingers.
        meter->info = meter->hasInfo ? info : LabMessage::Info();
    }
    // The record is brought up to date before the signals, so that their receivers read the new
    // description.
    describe(meter);
    const int before = m_present.size();
    const bool listed = m_present.contains(meter->record.get());
    if (!listed && !payload.isEmpty())
        m_present.append(meter->record.get());
    // Sent for every message accepted, even one that repeats the known state; usbRefreshed follows
    // only when the list grew.
    emit changed(base);
    if (m_present.size() != before)
        emit usbRefreshed(m_present.size());
}

// Until a card is read, the meter counts as a real one and goes by its slug. Call this after any
// change to online, hasInfo or info.
void LabDevices::describe(Meter *meter)
{
    DeviceRecord *record = meter->record.get();
    const bool simulated = meter->hasInfo && meter->info.simulated;
    record->vendorId = simulated ? 0 : BridgeVendorId;
    record->productId = simulated ? 0 : BridgeProductId;
    record->description = description(
        meter->place, meter->hasInfo ? meter->info.description : meter->slug, meter->online);
}
