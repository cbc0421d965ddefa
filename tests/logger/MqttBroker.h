// SPDX-License-Identifier: GPL-3.0-or-later
// A private mosquitto broker on a free loopback port, started and stopped by a test or benchmark.
#pragma once

#include <QProcess>
#include <QTemporaryDir>

// How a client proves who it is and whom it trusts; empty fields are not used.
struct MqttAccess
{
    QByteArray user;
    QByteArray password;
    QString caFile; // set: TLS
    QString certFile;
    QString keyFile;
};

class MqttBroker
{
public:
    struct Options
    {
        // Set: only this user, and the broker's own subscriber, may log in.
        QString user;
        QString password;
        // TLS with a certificate for IP 127.0.0.1, signed by a CA made for this broker.
        bool tls = false;
        // TLS clients must show a certificate signed by that CA.
        bool requireCertificate = false;
    };

    MqttBroker();
    explicit MqttBroker(const Options &options);
    ~MqttBroker();
    MqttBroker(const MqttBroker &) = delete;
    MqttBroker &operator=(const MqttBroker &) = delete;

    // The broker's program: found once, on PATH or in the sbin folders, where Debian puts it
    // and an ordinary user's PATH does not look. Empty when it is not installed.
    static QString program();
    // Why no broker can run here (for a test to skip with), or empty when one can.
    static QString unavailable();

    // The first start picks the port; a restart keeps it, and the sessions saved at the stop.
    bool start();
    void stop();
    int port() const { return m_port; }
    // mqtt:// or mqtts://127.0.0.1:PORT/PREFIX
    QString url(const QString &prefix) const;
    QString error() const { return m_error; }
    // With TLS, made at the first start in the broker's folder: "ca.pem" (the broker's CA),
    // "client.pem" and "client.key" (signed by it) and "other-ca.pem" (a CA nobody uses).
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // What a test's subscriber needs to get in.
    MqttAccess subscriberAccess() const;

private:
    bool makeCertificates();
    bool makePasswordFile();
    bool runTool(const QString &program, const QStringList &arguments);

    Options m_options;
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
    MqttSubscriber(int port, const QByteArray &topicFilter, const QByteArray &clientId = {},
                   const MqttAccess &access = {});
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
