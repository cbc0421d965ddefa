// SPDX-License-Identifier: GPL-3.0-or-later
// Readings as JSON messages to an MQTT broker, with a bounded queue while the broker is away.
#pragma once

#include "OptionValues.h"
#include "ReadingSink.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>

struct mosquitto;

class MqttSink : public QObject, public ReadingSink
{
    Q_OBJECT

public:
    // Topics are PREFIX/<device>/reading and PREFIX/<device>/status.
    MqttSink(const MqttUrl &url, const QString &device, int qos, int queueLimit,
             QObject *parent = nullptr);
    ~MqttSink() override;

    // Lines for standard error: connection changes and readings dropped from a full queue.
    void setReporter(std::function<void(const QString &)> report) { m_report = std::move(report); }
    // Starts connecting in the background; false only when the client cannot be set up.
    bool open();
    bool write(const Reading &reading) override;
    bool sync() override;
    // Delivers what is queued while the broker keeps accepting, marks the device offline and
    // disconnects.
    bool finish() override;

    // A device description as one topic level: "Virtual meter (simulation)" is
    // "virtual-meter-simulation".
    static QString topicLevel(const QString &description);

    bool isConnected() const { return m_connected; }
    // Readings neither delivered nor dropped yet.
    qint64 pending() const { return qint64(m_waiting.size()) + m_inFlight; }

private:
    static void onConnect(mosquitto *client, void *self, int result);
    static void onDisconnect(mosquitto *client, void *self, int result);
    static void onPublish(mosquitto *client, void *self, int messageId);

    void schedule(void (MqttSink::*step)());
    // Connects the first time; a broker not there yet is tried again with a growing delay.
    void tryConnect();
    void brokerReached();
    void brokerLost();
    // Hands waiting messages to the client while fewer than the window are unacknowledged.
    void pump();
    bool publish(const QByteArray &topic, const QByteArray &payload, bool retain);
    void report(const QString &line);

    MqttUrl m_url;
    QByteArray m_readingTopic;
    QByteArray m_statusTopic;
    int m_qos;
    int m_queueLimit;
    int m_window;
    mosquitto *m_client = nullptr;
    bool m_looping = false;
    QTimer m_retryTimer;
    qint64 m_nextTryAt = 0; // steady clock, milliseconds
    int m_retryDelayMs;
    std::function<void(const QString &)> m_report;
    // Touched by the client's thread; everything else belongs to the caller's thread.
    std::atomic<bool> m_connected{false};
    std::atomic<qint64> m_connectedAt{0}; // steady clock, milliseconds
    std::atomic<int> m_inFlight{0};
    std::atomic<int> m_lostConnection{0};
    std::deque<QByteArray> m_waiting;
    qint64 m_dropped = 0;
    qint64 m_droppedReported = 0;
    bool m_everConnected = false;
};
