// SPDX-License-Identifier: GPL-3.0-or-later
// Readings as JSON messages to an MQTT broker, with a bounded queue while the broker is away.
#include "MqttSink.h"

#include "ReadingFormat.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <mosquitto.h>
#include <mutex>

namespace {

constexpr int KeepAliveSeconds = 10;
constexpr int MaxWindow = 1000;
constexpr int ReconnectDelayMinSeconds = 1;
constexpr int ReconnectDelayMaxSeconds = 8;
// finish() gives up when the broker took nothing for this long.
constexpr int FinishStallMs = 5000;
constexpr int RetryTickMs = 100;
// The client tells of a new connection before it resends what the old one left unacknowledged;
// new readings wait this long, so that they follow the resent ones.
constexpr qint64 ResendSettleMs = 100;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::mutex libraryMutex;
int libraryUsers = 0;

const QByteArray onlineText = QByteArrayLiteral("online");
const QByteArray offlineText = QByteArrayLiteral("offline");

} // namespace

MqttSink::MqttSink(const MqttUrl &url, const QString &device, int qos, int queueLimit,
                   QObject *parent)
    : QObject(parent), m_url(url), m_qos(qos), m_queueLimit(qMax(1, queueLimit)),
      m_window(qMin(MaxWindow, qMax(1, queueLimit))),
      m_retryDelayMs(ReconnectDelayMinSeconds * 1000)
{
    const QByteArray base = url.prefix.toUtf8() + '/' + topicLevel(device).toUtf8();
    m_readingTopic = base + "/reading";
    m_statusTopic = base + "/status";
}

MqttSink::~MqttSink()
{
    if (m_client) {
        if (m_looping)
            mosquitto_loop_stop(m_client, true);
        mosquitto_destroy(m_client);
    }
    std::lock_guard<std::mutex> lock(libraryMutex);
    if (m_client && --libraryUsers == 0)
        mosquitto_lib_cleanup();
}

QString MqttSink::topicLevel(const QString &description)
{
    QString level;
    for (QChar c : description.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            level.append(c);
        else if (!level.isEmpty() && !level.endsWith(QLatin1Char('-')))
            level.append(QLatin1Char('-'));
    }
    while (level.endsWith(QLatin1Char('-')))
        level.chop(1);
    return level.isEmpty() ? QStringLiteral("meter") : level;
}

bool MqttSink::open()
{
    {
        std::lock_guard<std::mutex> lock(libraryMutex);
        if (libraryUsers++ == 0)
            mosquitto_lib_init();
    }
    m_client = mosquitto_new(nullptr, true, this);
    if (!m_client) {
        std::lock_guard<std::mutex> lock(libraryMutex);
        if (--libraryUsers == 0)
            mosquitto_lib_cleanup();
        m_error = QStringLiteral("cannot set up the MQTT client");
        return false;
    }
    mosquitto_int_option(m_client, MOSQ_OPT_SEND_MAXIMUM, m_window);
    mosquitto_int_option(m_client, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(m_client, &MqttSink::onConnect);
    mosquitto_disconnect_callback_set(m_client, &MqttSink::onDisconnect);
    mosquitto_publish_callback_set(m_client, &MqttSink::onPublish);
    mosquitto_reconnect_delay_set(m_client, ReconnectDelayMinSeconds, ReconnectDelayMaxSeconds,
                                  true);
    // The broker tells subscribers "offline" when this client vanishes without a goodbye.
    mosquitto_will_set(m_client, m_statusTopic.constData(), offlineText.size(),
                       offlineText.constData(), 1, true);
    m_retryTimer.setInterval(RetryTickMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &MqttSink::tryConnect);
    tryConnect();
    return m_error.isEmpty();
}

void MqttSink::tryConnect()
{
    if (m_looping || steadyMs() < m_nextTryAt)
        return;
    const int connecting = mosquitto_connect_async(m_client, m_url.host.toUtf8().constData(),
                                                   m_url.port, KeepAliveSeconds);
    if (connecting == MOSQ_ERR_INVAL || connecting == MOSQ_ERR_EAI) {
        m_error = QStringLiteral("cannot reach the MQTT broker at %1:%2: %3")
                      .arg(m_url.host)
                      .arg(m_url.port)
                      .arg(QString::fromUtf8(mosquitto_strerror(connecting)));
        m_retryTimer.stop();
        return;
    }
    if (connecting == MOSQ_ERR_SUCCESS) {
        // From here on the client's own thread reconnects, with its own back-off.
        m_retryTimer.stop();
        m_looping = mosquitto_loop_start(m_client) == MOSQ_ERR_SUCCESS;
        if (!m_looping)
            m_error = QStringLiteral("cannot start the MQTT client");
        return;
    }
    // The client retries only a connection it once had: a broker that is not there yet is
    // retried here.
    if (m_nextTryAt == 0)
        report(QStringLiteral("MQTT broker %1:%2 not reachable; readings wait in the queue while "
                              "it is retried")
                   .arg(m_url.host)
                   .arg(m_url.port));
    m_nextTryAt = steadyMs() + m_retryDelayMs;
    m_retryDelayMs = qMin(2 * m_retryDelayMs, ReconnectDelayMaxSeconds * 1000);
    m_retryTimer.start();
}

void MqttSink::onConnect(mosquitto *, void *self, int result)
{
    auto *sink = static_cast<MqttSink *>(self);
    if (result != 0)
        return;
    sink->m_connectedAt = steadyMs();
    sink->m_connected = true;
    sink->schedule(&MqttSink::brokerReached);
}

void MqttSink::onDisconnect(mosquitto *, void *self, int result)
{
    auto *sink = static_cast<MqttSink *>(self);
    sink->m_connected = false;
    // Messages of QoS 0 in the client are gone with the connection.
    if (sink->m_qos == 0)
        sink->m_inFlight = 0;
    if (result != 0) {
        ++sink->m_lostConnection;
        sink->schedule(&MqttSink::brokerLost);
    }
}

void MqttSink::onPublish(mosquitto *, void *self, int)
{
    auto *sink = static_cast<MqttSink *>(self);
    if (sink->m_inFlight.fetch_sub(1) <= 0)
        sink->m_inFlight = 0;
    sink->schedule(&MqttSink::pump);
}

void MqttSink::schedule(void (MqttSink::*step)())
{
    QMetaObject::invokeMethod(this, step, Qt::QueuedConnection);
}

void MqttSink::brokerReached()
{
    if (!m_connected)
        return;
    report(m_everConnected
               ? QStringLiteral("MQTT broker %1:%2 reached again").arg(m_url.host).arg(m_url.port)
               : QString());
    m_everConnected = true;
    // Retained, so that a subscriber that comes later still learns the state.
    publish(m_statusTopic, onlineText, true);
    QTimer::singleShot(ResendSettleMs + 1, this, &MqttSink::pump);
}

void MqttSink::brokerLost()
{
    if (m_lostConnection.exchange(0) > 0 && !m_connected)
        report(QStringLiteral("MQTT broker %1:%2 lost; readings wait in the queue while it "
                              "is retried")
                   .arg(m_url.host)
                   .arg(m_url.port));
}

void MqttSink::report(const QString &line)
{
    if (m_report && !line.isEmpty())
        m_report(line);
}

bool MqttSink::publish(const QByteArray &topic, const QByteArray &payload, bool retain)
{
    ++m_inFlight;
    const int published = mosquitto_publish(m_client, nullptr, topic.constData(), payload.size(),
                                            payload.constData(), retain ? 1 : m_qos, retain);
    // At QoS 1 the client keeps a message it could not send yet and sends it on reconnect.
    if (published == MOSQ_ERR_SUCCESS || (published == MOSQ_ERR_NO_CONN && (retain || m_qos > 0)))
        return true;
    --m_inFlight;
    return false;
}

void MqttSink::pump()
{
    if (!m_connected || steadyMs() - m_connectedAt < ResendSettleMs)
        return;
    while (m_connected && m_inFlight < m_window && !m_waiting.empty()) {
        if (!publish(m_readingTopic, m_waiting.front(), false))
            break;
        m_waiting.pop_front();
    }
}

bool MqttSink::write(const Reading &reading)
{
    // A buffer of its own: the queue keeps it until the broker has the message.
    QByteArray payload;
    ReadingFormat::appendJson(&payload, reading);
    while (!m_waiting.empty() && pending() >= m_queueLimit) {
        m_waiting.pop_front();
        ++m_dropped;
    }
    if (pending() >= m_queueLimit)
        ++m_dropped;
    else
        m_waiting.push_back(std::move(payload));
    pump();
    return true;
}

bool MqttSink::sync()
{
    if (m_dropped != m_droppedReported) {
        report(QStringLiteral("MQTT queue full: %1 oldest readings dropped so far").arg(m_dropped));
        m_droppedReported = m_dropped;
    }
    return true;
}

bool MqttSink::finish()
{
    if (!m_client)
        return true;
    // "offline" goes after the last reading, so a subscriber never sees a reading after it.
    bool offlineSent = false;
    QElapsedTimer stalled;
    stalled.start();
    qint64 last = pending();
    while ((pending() > 0 || !offlineSent) && stalled.elapsed() < FinishStallMs) {
        tryConnect();
        pump();
        if (m_connected && m_waiting.empty() && !offlineSent)
            offlineSent = publish(m_statusTopic, offlineText, true);
        QThread::msleep(1);
        if (pending() != last) {
            last = pending();
            stalled.restart();
        }
    }
    m_retryTimer.stop();
    sync();
    const qint64 left = pending() - (offlineSent && m_inFlight > 0 ? 1 : 0);
    mosquitto_disconnect(m_client);
    mosquitto_loop_stop(m_client, false);
    m_looping = false;
    m_connected = false;
    if (left > 0) {
        m_error = QStringLiteral("%1 readings were not delivered to the MQTT broker").arg(left);
        return false;
    }
    return true;
}
