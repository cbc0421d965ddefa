// SPDX-License-Identifier: GPL-3.0-or-later
// The link to one meter on the lab broker: its readings rebuilt as the plug-in on the bench
// made them, its state from the broker and the meter's status, its commands sent back.
#pragma once

#include "LabMessage.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <deque>
#include <map>
#include <set>

class DmmData;
class DmmMode;
class LabDevices;
class MqttClient;

class LabLink : public QObject
{
    Q_OBJECT

public:
    explicit LabLink(LabDevices *devices, QObject *parent = nullptr);
    ~LabLink() override;

    // Follows the meter at base through client (which must outlive the link or be handed
    // over by another call); opened() comes once the broker is reached and the meter online.
    void open(MqttClient *client, const QByteArray &base);
    void close();
    // Between opened() and closed().
    bool isOpen() const { return m_opened; }
    bool isFollowing() const { return m_client != nullptr; }
    // Publishes the key's name to the meter's command topic; false when the meter takes none.
    bool sendCommand(quint8 code);
    void setSampleRate(int milliseconds) { m_sampleRate = milliseconds; }
    int sampleRate() const { return m_sampleRate; }

    // A reading message turned into the host's record; null for one that is not a reading.
    // Modes are kept by the link for as long as it lives, as the host's readings point to them.
    DmmData *build(const LabMessage::Incoming &incoming);

    // The broker's connection changed, or a message came: called by the plug-in.
    void brokerChanged();
    void take(const QByteArray &topic, const QByteArray &payload);

signals:
    void opened();
    void closed();
    void message(const QString &text);
    void display(const DmmData *data);
    void commandsAccepted(bool accepted);

private:
    void update();
    void deliver(const LabMessage::Incoming &incoming);
    void releaseHeld();
    const DmmMode *modeOf(const LabMessage::Incoming &incoming);

    LabDevices *m_devices;
    MqttClient *m_client = nullptr;
    QByteArray m_base;
    bool m_opened = false;
    bool m_commands = false;
    bool m_readingSinceStatus = false;
    int m_sampleRate = 0;
    bool m_emittedAny = false;
    qint64 m_lastEmittedMs = 0;
    // The sequence numbers seen of each run: QoS 1 may deliver a message twice, and one resent
    // after a broken connection may come after a newer one.
    struct Seen
    {
        qint64 upTo = 0;        // every number up to this one was seen
        std::set<qint64> above; // and these beyond it
        // False for a number seen before; records it otherwise.
        bool add(qint64 seq);
    };
    QHash<QByteArray, Seen> m_seen;
    QByteArray m_heldRun;
    qint64 m_nextSeq = 0;
    std::map<qint64, LabMessage::Incoming> m_held;
    QTimer m_holdTimer;
    std::deque<DmmMode> m_modes;
};
