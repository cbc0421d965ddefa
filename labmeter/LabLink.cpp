// SPDX-License-Identifier: GPL-3.0-or-later
// The link to one meter on the lab broker: its readings rebuilt as the plug-in on the bench
// made them, its state from the broker and the meter's status, its commands sent back.
#include "LabLink.h"

#include "DmmData.h"
#include "DmmMode.h"
#include "LabDevices.h"
#include "MeterCommand.h"
#include "MqttClient.h"

#include <QDateTime>

namespace {

// How long newer readings wait for an older one that a broken connection delays.
constexpr int HoldMs = 2000;

} // namespace

LabLink::LabLink(LabDevices *devices, QObject *parent) : QObject(parent), m_devices(devices)
{
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(HoldMs);
    connect(&m_holdTimer, &QTimer::timeout, this, &LabLink::releaseHeld);
    connect(devices, &LabDevices::changed, this, [this](const QByteArray &base) {
        if (base != m_base)
            return;
        m_readingSinceStatus = false;
        update();
    });
}

LabLink::~LabLink() = default;

void LabLink::open(MqttClient *client, const QByteArray &base)
{
    close();
    m_client = client;
    m_base = base;
    m_seen.clear();
    m_held.clear();
    m_heldRun.clear();
    m_holdTimer.stop();
    m_emittedAny = false;
    m_readingSinceStatus = false;
    m_client->subscribe(base + '/' + LabMessage::readingLevel);
    m_client->subscribe(base + '/' + LabMessage::commandResultLevel);
    update();
}

void LabLink::close()
{
    releaseHeld();
    if (m_client) {
        m_client->unsubscribe(m_base + '/' + LabMessage::readingLevel);
        m_client->unsubscribe(m_base + '/' + LabMessage::commandResultLevel);
    }
    m_client = nullptr;
    m_base.clear();
    update();
}

void LabLink::brokerChanged()
{
    update();
}

void LabLink::update()
{
    // A reading after the status is the meter's word too: a broker that restarts may hand out
    // a stale "offline" after the logger's "online".
    const bool open = m_client && m_client->isConnected() &&
                      (m_devices->isOnline(m_base) || m_readingSinceStatus);
    const bool commands = open && m_devices->acceptsCommands(m_base);
    if (commands != m_commands) {
        m_commands = commands;
        emit commandsAccepted(commands);
    }
    if (open == m_opened)
        return;
    m_opened = open;
    if (open) {
        emit opened();
        return;
    }
    if (m_client)
        emit message(m_client->isConnected() ? tr("The meter is offline; waiting for it.")
                                             : tr("The lab broker is lost; waiting for it."));
    emit closed();
}

bool LabLink::sendCommand(quint8 code)
{
    // Only the meter's own keys go out: the logger refuses any other name anyway.
    const QString name = MeterCommand::nameOf(code);
    MeterCommand::Code key;
    if (!m_client || !m_commands || !MeterCommand::fromName(name, &key))
        return false;
    return m_client->publish(m_base + '/' + LabMessage::commandLevel, name.toUtf8());
}

void LabLink::take(const QByteArray &topic, const QByteArray &payload)
{
    if (!m_client || !topic.startsWith(m_base + '/'))
        return;
    const QByteArray level = topic.mid(m_base.size() + 1);
    if (level == LabMessage::commandResultLevel) {
        emit message(QString::fromUtf8(payload));
        return;
    }
    if (level != LabMessage::readingLevel)
        return;
    LabMessage::Incoming incoming;
    if (!LabMessage::parseReading(payload, &incoming))
        return;
    if (!m_readingSinceStatus) {
        m_readingSinceStatus = true;
        update();
    }
    if (incoming.seq <= 0) {
        deliver(incoming);
        return;
    }
    if (!m_seen[incoming.runId].add(incoming.seq))
        return;
    // A message resent after a broken connection may come after newer ones: those wait a
    // moment for it, so that the readings are recorded in the order they were taken.
    if (incoming.runId != m_heldRun) {
        releaseHeld();
        m_heldRun = incoming.runId;
        m_nextSeq = incoming.seq;
    }
    if (incoming.seq < m_nextSeq) {
        deliver(incoming); // later than the wait: late, but not lost
        return;
    }
    m_held.emplace(incoming.seq, incoming);
    while (!m_held.empty() && m_held.begin()->first == m_nextSeq) {
        deliver(m_held.begin()->second);
        m_held.erase(m_held.begin());
        ++m_nextSeq;
    }
    if (m_held.empty())
        m_holdTimer.stop();
    else if (!m_holdTimer.isActive())
        m_holdTimer.start();
}

void LabLink::releaseHeld()
{
    m_holdTimer.stop();
    // A number the logger dropped from its full queue never comes.
    for (const auto &held : m_held) {
        deliver(held.second);
        m_nextSeq = held.first + 1;
    }
    m_held.clear();
}

void LabLink::deliver(const LabMessage::Incoming &incoming)
{
    // Thinned by the readings' own time stamps, as a meter on this computer is; a clock set
    // back starts the spacing afresh.
    const qint64 ms = incoming.reading.msecsSinceEpoch;
    const qint64 gap = ms - m_lastEmittedMs;
    if (m_sampleRate > 0 && m_emittedAny && gap >= 0 && gap < m_sampleRate)
        return;
    m_emittedAny = true;
    m_lastEmittedMs = ms;
    emit display(build(incoming));
}

bool LabLink::Seen::add(qint64 seq)
{
    if (seq <= upTo || !above.insert(seq).second)
        return false;
    // A number the logger dropped from its full queue never comes: the ones beyond it are
    // not kept without bound.
    constexpr size_t MaxAbove = 4096;
    if (above.size() > MaxAbove)
        upTo = *above.begin() - 1;
    while (!above.empty() && *above.begin() == upTo + 1) {
        upTo = *above.begin();
        above.erase(above.begin());
    }
    return true;
}

const DmmMode *LabLink::modeOf(const LabMessage::Incoming &incoming)
{
    // A logger that sends no mode: the function's text stands for it, with no function code.
    const quint64 code = incoming.hasMode ? incoming.modeCode : 0;
    const quint32 ranges = incoming.hasMode ? incoming.rangeCount : 0;
    const QString name = incoming.hasMode ? incoming.modeName : incoming.reading.function;
    for (const DmmMode &mode : m_modes) {
        if (mode.code() == code && mode.rangeCount() == ranges && mode.name() == name)
            return &mode;
    }
    m_modes.emplace_back(code, ranges, name);
    return &m_modes.back();
}

DmmData *LabLink::build(const LabMessage::Incoming &incoming)
{
    const Reading &reading = incoming.reading;
    auto *data = new DmmData(modeOf(incoming));
    data->setDateTime(QDateTime::fromMSecsSinceEpoch(reading.msecsSinceEpoch, Qt::OffsetFromUTC,
                                                     reading.utcOffsetSeconds));
    data->setValue(reading.value);
    data->setValueText(reading.valueText);
    data->setCounts(incoming.counts);
    data->setUnit(reading.unit);
    data->setRange(reading.range);
    data->setFunction(reading.function);
    data->setBottomFlag(reading.bottomFlag);
    data->setHold(reading.hold);
    data->setRelative(reading.relative);
    data->setOverload(reading.overload);
    data->setManualRange(reading.manualRange);
    data->setLowBattery(reading.lowBattery);
    data->setBottomFlagAlt(reading.bottomFlagAlt);
    data->setAcDc(reading.coupling);
    return data;
}
