// SPDX-License-Identifier: GPL-3.0-or-later
// A private mosquitto broker on a free loopback port, started and stopped by a test or benchmark.
#pragma once

#include <QProcess>
#include <QTemporaryDir>

class MqttBroker
{
public:
    MqttBroker() = default;
    ~MqttBroker();
    MqttBroker(const MqttBroker &) = delete;
    MqttBroker &operator=(const MqttBroker &) = delete;

    // The first start picks the port; a restart keeps it, and the sessions saved at the stop.
    bool start();
    void stop();
    int port() const { return m_port; }
    QString url(const QString &prefix) const;
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

// A subscriber at QoS 1 that collects what it receives, on the client library's own thread.
class MqttSubscriber
{
public:
    struct Message
    {
        QByteArray topic;
        QByteArray payload;
        bool retained = false;
    };

    // A persistent session (clientId not empty) keeps what arrives while it is away.
    MqttSubscriber(int port, const QByteArray &topicFilter, const QByteArray &clientId = {});
    ~MqttSubscriber();
    MqttSubscriber(const MqttSubscriber &) = delete;
    MqttSubscriber &operator=(const MqttSubscriber &) = delete;

    bool waitSubscribed(int timeoutMs);
    QList<Message> messages() const;
    // Payloads on one topic, in the order received.
    QList<QByteArray> payloads(const QByteArray &topic) const;
    // Waits until the topic has at least count payloads.
    bool waitFor(const QByteArray &topic, int count, int timeoutMs) const;
    // Waits until the topic's latest payload is this one.
    bool waitForLast(const QByteArray &topic, const QByteArray &payload, int timeoutMs) const;

private:
    struct State;
    State *m_state;
};
