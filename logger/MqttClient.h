// SPDX-License-Identifier: GPL-3.0-or-later
// A broker connection that subscribes and receives: kept up in the background, its news
// delivered on the owner's thread.
#pragma once

#include "OptionValues.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

struct mosquitto;
struct mosquitto_message;

class MqttClient : public QObject
{
    Q_OBJECT

public:
    // clientId empty: a clean session of a random id. Otherwise the broker keeps the session
    // and what arrives at QoS 1 while the client is away.
    explicit MqttClient(const MqttUrl &url, const QByteArray &clientId = {},
                        QObject *parent = nullptr);
    ~MqttClient() override;
    MqttClient(const MqttClient &) = delete;
    MqttClient &operator=(const MqttClient &) = delete;

    // Set before open().
    void setPassword(const QByteArray &password) { m_password = password; }
    void setTlsFiles(const QString &caFile, const QString &certFile, const QString &keyFile);
    // Subscribed at QoS 1 on every connection; those added while connected at once.
    void subscribe(const QByteArray &topicFilter);
    void unsubscribe(const QByteArray &topicFilter);
    // Starts connecting in the background; false with error() when the client cannot be set up.
    bool open();
    // At QoS 1; false when the client does not take it.
    bool publish(const QByteArray &topic, const QByteArray &payload, bool retain = false);
    QString error() const { return m_error; }
    bool isConnected() const { return m_connected; }
    QString brokerName() const;

signals:
    void connected();
    // The connection broke or could not be made; it is tried again.
    void lost(const QString &reason);
    // The broker refused the login for good, or TLS failed for good: nothing is tried again.
    void refused(const QString &reason);
    void messageReceived(const QByteArray &topic, const QByteArray &payload, bool retained);

private:
    static void onConnect(mosquitto *client, void *self, int result);
    static void onDisconnect(mosquitto *client, void *self, int result);
    static void onMessage(mosquitto *client, void *self, const mosquitto_message *message);
    void tryConnect();
    void reached();
    void failed(const QString &reason, bool final);

    MqttUrl m_url;
    QByteArray m_clientId;
    QByteArray m_password;
    QString m_caFile;
    QString m_certFile;
    QString m_keyFile;
    QList<QByteArray> m_subscriptions;
    mosquitto *m_client = nullptr;
    bool m_looping = false;
    bool m_connected = false;
    bool m_refused = false;
    QTimer m_retryTimer;
    QString m_error;
};
