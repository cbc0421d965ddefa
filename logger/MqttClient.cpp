// SPDX-License-Identifier: GPL-3.0-or-later
// A broker connection that subscribes and receives: kept up in the background, its news
// delivered on the owner's thread.
#include "MqttClient.h"

#include "MqttReason.h"
#include "MqttTls.h"

#include <QMetaObject>
#include <cerrno>
#include <cstring>
#include <mosquitto.h>
#include <mutex>

namespace {

// Runs one libmosquitto client whose network thread does the connecting and receiving. The
// callbacks on that thread copy what they need and post it as queued calls to the thread this
// object lives in, so the connection flags and the subscription list need no lock. open() starts
// the first attempt; reached(), failed() and the signals tell how it went. Credentials and TLS
// files have to be set before open(), which hands them to the library.
constexpr int KeepAliveSeconds = 10;
constexpr int RetryMs = 1000;
constexpr int ReconnectDelayMaxSeconds = 8;

// The library is set up once for the process; its clean-up is left to the process's end,
// as other clients (the logger's sinks) may be using it.
void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString libraryText(int result)
{
    // errno holds the cause only until another call changes it, so this has to run right after the
    // failing library call.
    return result == MOSQ_ERR_ERRNO
               ? QString::fromLocal8Bit(std::strerror(errno))
               : MqttReason::plain(QString::fromUtf8(mosquitto_strerror(result)));
}

} // namespace

MqttClient::MqttClient(const MqttUrl &url, const QByteArray &clientId, QObject *parent)
    : QObject(parent), m_url(url), m_clientId(clientId)
{
    m_retryTimer.setInterval(RetryMs);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &MqttClient::tryConnect);
}

MqttClient::~MqttClient()
{
    if (!m_client)
        return;
    if (m_looping) {
        // Stopping the loop without force waits for the network thread to end, which needs the
        // disconnect first. The thread has to be gone before the client is destroyed, as its
        // callbacks use this object.
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, false);
    }
    mosquitto_destroy(m_client);
}

void MqttClient::setTlsFiles(const QString &caFile, const QString &certFile, const QString &keyFile)
{
    m_caFile = caFile;
    m_certFile = certFile;
    m_keyFile = keyFile;
}

QString MqttClient::brokerName() const
{
    // A colon in the host marks an IPv6 address, which needs brackets to keep its colons apart
    // from the port's.
    return m_url.host.contains(QLatin1Char(':'))
               ? QStringLiteral("[%1]:%2").arg(m_url.host).arg(m_url.port)
               : QStringLiteral("%1:%2").arg(m_url.host).arg(m_url.port);
}

void MqttClient::subscribe(const QByteArray &topicFilter)
{
    if (m_subscriptions.contains(topicFilter))
        return;
    m_subscriptions.append(topicFilter);
    // While the connection is down the filter is only remembered; reached() subscribes to the
    // whole list on each connect.
    if (m_connected)
        mosquitto_subscribe(m_client, nullptr, topicFilter.constData(), 1);
}

void MqttClient::unsubscribe(const QByteArray &topicFilter)
{
    if (!m_subscriptions.removeOne(topicFilter))
        return;
    if (m_connected)
        mosquitto_unsubscribe(m_client, nullptr, topicFilter.constData());
}

bool MqttClient::open()
{
    initLibrary();
    // Without an id the library makes one up and the session has to be a clean one; with an id the
    // broker is asked to keep the session across reconnects.
    m_client = mosquitto_new(m_clientId.isEmpty() ? nullptr : m_clientId.constData(),
                             m_clientId.isEmpty(), this);
    if (!m_client) {
        m_error = QStringLiteral("cannot set up the MQTT client");
        return false;
    }
    mosquitto_connect_callback_set(m_client, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(m_client, &MqttClient::onDisconnect);
    mosquitto_message_callback_set(m_client, &MqttClient::onMessage);
    mosquitto_reconnect_delay_set(m_client, 1, ReconnectDelayMaxSeconds, true);
    if (!m_url.user.isEmpty() &&
        mosquitto_username_pw_set(m_client, m_url.user.toUtf8().constData(),
                                  m_password.isEmpty() ? nullptr : m_password.constData()) !=
            MOSQ_ERR_SUCCESS) {
        m_error = QStringLiteral("cannot set the MQTT user name");
        return false;
    }
    if (m_url.tls && !MqttTls::setUp(m_client, m_caFile, m_certFile, m_keyFile, &m_error))
        return false;
    // A failed first attempt still returns true. It can emit lost() or refused() from within this
    // call, so the owner has to connect to the signals before open().
    tryConnect();
    return true;
}

void MqttClient::tryConnect()
{
    if (m_looping || m_refused)
        return;
    // Success means only that the attempt has begun; the broker's answer arrives in onConnect().
    const int result = mosquitto_connect_async(m_client, m_url.host.toUtf8().constData(),
                                               m_url.port, KeepAliveSeconds);
    if (result == MOSQ_ERR_SUCCESS) {
        // From here on the client's own thread reconnects.
        m_looping = mosquitto_loop_start(m_client) == MOSQ_ERR_SUCCESS;
        if (!m_looping)
            failed(QStringLiteral("cannot start the MQTT client"), true);
        return;
    }
    // Bad parameters or TLS trouble are taken as final, since a retry would use the same settings:
    // m_refused then bars further attempts.
    failed(libraryText(result), result == MOSQ_ERR_INVAL || result == MOSQ_ERR_TLS);
    // A broker that is not there yet is tried again here; the client retries only a
    // connection it once had.
    if (!m_refused)
        m_retryTimer.start();
}

void MqttClient::failed(const QString &reason, bool final)
{
    if (final) {
        m_refused = true;
        m_retryTimer.stop();
        emit refused(reason);
    } else {
        emit lost(reason);
    }
}

bool MqttClient::publish(const QByteArray &topic, const QByteArray &payload, bool retain)
{
    if (!m_client)
        return false;
    const int result = mosquitto_publish(m_client, nullptr, topic.constData(), payload.size(),
                                         payload.constData(), 1, retain);
    // At QoS 1 the client keeps a message it could not send yet and sends it on reconnect.
    return result == MOSQ_ERR_SUCCESS || result == MOSQ_ERR_NO_CONN;
}

void MqttClient::reached()
{
    m_connected = true;
    for (const QByteArray &filter : qAsConst(m_subscriptions))
        mosquitto_subscribe(m_client, nullptr, filter.constData(), 1);
    emit connected();
}

void MqttClient::onConnect(mosquitto *, void *self, int result)
{
    auto *client = static_cast<MqttClient *>(self);
    if (result == 0) {
        QMetaObject::invokeMethod(client, &MqttClient::reached, Qt::QueuedConnection);
        return;
    }
    const QString reason = MqttReason::plain(QString::fromUtf8(mosquitto_connack_string(result)));
    const bool final = MqttReason::refusalIsFinal(result);
    // The stop is done on the owner's thread, because it waits for the network thread and cannot
    // do so from a callback on it. After a refusal that is not final the thread runs on and tries
    // again.
    QMetaObject::invokeMethod(
        client,
        [client, reason, final] {
            client->failed(reason, final);
            if (final && client->m_looping) {
                mosquitto_disconnect(client->m_client);
                mosquitto_loop_stop(client->m_client, false);
                client->m_looping = false;
            }
        },
        Qt::QueuedConnection);
}

void MqttClient::onDisconnect(mosquitto *, void *self, int result)
{
    auto *client = static_cast<MqttClient *>(self);
    if (result == 0)
        return;
    const QString reason = result == MOSQ_ERR_CONN_LOST ? QString() : libraryText(result);
    QMetaObject::invokeMethod(
        client,
        [client, reason] {
            // An attempt that fails while the connection is already down is no new loss, so this
            // emits lost() at most once per connection.
            if (!client->m_connected)
                return;
            client->m_connected = false;
            emit client->lost(reason);
        },
        Qt::QueuedConnection);
}

void MqttClient::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *client = static_cast<MqttClient *>(self);
    // The library frees the message after the callback returns, hence the copies; the payload is
    // taken by its length as it may hold zero bytes.
    const QByteArray topic(message->topic);
    const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
    const bool retained = message->retain;
    QMetaObject::invokeMethod(
        client,
        [client, topic, payload, retained] {
            emit client->messageReceived(topic, payload, retained);
        },
        Qt::QueuedConnection);
}
