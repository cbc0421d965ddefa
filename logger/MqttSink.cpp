// SPDX-License-Identifier: GPL-3.0-or-later
// Readings as JSON messages to an MQTT broker, with a bounded queue while the broker is away.
#include "MqttSink.h"

#include "LabMessage.h"
#include "MqttReason.h"
#include "MqttTls.h"
#include "ReadingFormat.h"
#include "RunInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mosquitto.h>
#include <netdb.h>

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

const char *orNull(const QByteArray &text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

} // namespace

MqttSink::MqttSink(const MqttUrl &url, const QString &device, int qos, int queueLimit,
                   QObject *parent)
    : QObject(parent), m_url(url), m_qos(qos), m_window(qMin(MaxWindow, qMax(1, queueLimit))),
      m_retryDelayMs(ReconnectDelayMinSeconds * 1000), m_waiting(queueLimit)
{
    const QByteArray base = url.prefix.toUtf8() + '/' + topicLevel(device).toUtf8();
    m_readingTopic = base + "/reading";
    m_statusTopic = base + "/status";
    m_infoTopic = base + '/' + LabMessage::infoLevel;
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

void MqttSink::setRun(const RunInfo &run)
{
    m_runMembers = ReadingFormat::runMembers(run);
}

void MqttSink::setTlsFiles(const QString &caFile, const QString &certFile, const QString &keyFile)
{
    m_caFile = caFile;
    m_certFile = certFile;
    m_keyFile = keyFile;
}

QString MqttSink::brokerName() const
{
    return m_url.host.contains(QLatin1Char(':'))
               ? QStringLiteral("[%1]:%2").arg(m_url.host).arg(m_url.port)
               : QStringLiteral("%1:%2").arg(m_url.host).arg(m_url.port);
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
    mosquitto_log_callback_set(m_client, &MqttSink::onLog);
    mosquitto_reconnect_delay_set(m_client, ReconnectDelayMinSeconds, ReconnectDelayMaxSeconds,
                                  true);
    // The broker tells subscribers "offline" when this client vanishes without a goodbye.
    mosquitto_will_set(m_client, m_statusTopic.constData(), offlineText.size(),
                       offlineText.constData(), 1, true);
    if (!m_url.user.isEmpty() &&
        mosquitto_username_pw_set(m_client, m_url.user.toUtf8().constData(), orNull(m_password)) !=
            MOSQ_ERR_SUCCESS) {
        m_error = QStringLiteral("cannot set the MQTT user name");
        return false;
    }
    if (m_url.tls && !setUpTls())
        return false;
    m_retryTimer.setInterval(RetryTickMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &MqttSink::tryConnect);
    tryConnect();
    return m_error.isEmpty();
}

bool MqttSink::setUpTls()
{
    return MqttTls::setUp(m_client, m_caFile, m_certFile, m_keyFile, &m_error);
}

void MqttSink::tryConnect()
{
    if (m_looping || m_failed || steadyMs() < m_nextTryAt)
        return;
    const int connecting = mosquitto_connect_async(m_client, m_url.host.toUtf8().constData(),
                                                   m_url.port, KeepAliveSeconds);
    const int error = errno;
    if (connecting == MOSQ_ERR_SUCCESS) {
        // From here on the client's own thread reconnects, with its own back-off.
        m_retryTimer.stop();
        m_looping = mosquitto_loop_start(m_client) == MOSQ_ERR_SUCCESS;
        if (!m_looping)
            fail(QStringLiteral("cannot start the MQTT client"));
        return;
    }
    connectFailed(connecting, error);
    if (m_failed)
        return;
    // The client retries only a connection it once had: a broker that is not there yet is
    // retried here.
    m_nextTryAt = steadyMs() + m_retryDelayMs;
    m_retryDelayMs = qMin(2 * m_retryDelayMs, ReconnectDelayMaxSeconds * 1000);
    m_retryTimer.start();
}

void MqttSink::connectFailed(int result, int error)
{
    const QStringList libraryErrors = takeLibraryErrors();
    // TLS failures that OpenSSL had no words for come as EPROTO.
    const bool silentTls = m_url.tls && result == MOSQ_ERR_ERRNO && error == EPROTO;
    if (silentTls && libraryErrors.isEmpty()) {
        tlsClosedEarly();
        return;
    }
    if (result == MOSQ_ERR_TLS || silentTls) {
        const QString reason = MqttReason::joined(libraryErrors);
        if (MqttReason::tlsFailureIsFinal(reason)) {
            fail(QStringLiteral("TLS with the MQTT broker %1 failed: %2")
                     .arg(brokerName(),
                          reason.isEmpty() ? QStringLiteral("unknown reason") : reason));
            return;
        }
        outageBegins(reason);
        return;
    }
    if (result == MOSQ_ERR_EAI) {
        // The client only says "lookup error"; ask again for the reason. A name server that
        // cannot be reached now may answer later.
        addrinfo hints = {};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        const int lookup = ::getaddrinfo(m_url.host.toUtf8().constData(), nullptr, &hints, &found);
        if (found)
            ::freeaddrinfo(found);
        if (lookup != 0 && lookup != EAI_AGAIN) {
            fail(QStringLiteral("unknown MQTT broker host '%1': %2")
                     .arg(m_url.host, QString::fromLocal8Bit(::gai_strerror(lookup))));
            return;
        }
        outageBegins(lookup == EAI_AGAIN
                         ? QString::fromLocal8Bit(::gai_strerror(lookup))
                         : MqttReason::plain(QString::fromUtf8(mosquitto_strerror(result))));
        return;
    }
    if (result == MOSQ_ERR_INVAL || result == MOSQ_ERR_NOMEM) {
        fail(QStringLiteral("cannot connect to the MQTT broker %1: %2")
                 .arg(brokerName(),
                      MqttReason::plain(QString::fromUtf8(mosquitto_strerror(result)))));
        return;
    }
    // errno as the call left it: anything since may have changed it.
    outageBegins(result == MOSQ_ERR_ERRNO
                     ? QString::fromLocal8Bit(std::strerror(error))
                     : MqttReason::plain(QString::fromUtf8(mosquitto_strerror(result))));
}

void MqttSink::tlsClosedEarly()
{
    // With TLS 1.3 a broker checks the client's certificate after the client has finished
    // its handshake; its refusal may close the connection before the client reads why.
    fail(QStringLiteral("TLS with the MQTT broker %1 failed: the broker closed the connection "
                        "before the login (a client certificate missing or not accepted)")
             .arg(brokerName()));
}

void MqttSink::outageBegins(const QString &reason)
{
    if (m_outageSince != 0)
        return;
    m_outageSince = steadyMs();
    const QString why = reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason);
    report(m_everConnected ? QStringLiteral("MQTT broker %1 lost%2; readings wait in the queue "
                                            "while it is retried")
                                 .arg(brokerName(), why)
                           : QStringLiteral("MQTT broker %1 not reachable%2; readings wait in "
                                            "the queue while it is retried")
                                 .arg(brokerName(), why));
}

void MqttSink::fail(const QString &line)
{
    if (m_failed)
        return;
    m_failed = true;
    m_error = line;
    stopClient();
    emit failed();
}

void MqttSink::stopClient()
{
    m_retryTimer.stop();
    if (m_looping) {
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, false);
        m_looping = false;
    }
    m_connected = false;
}

QStringList MqttSink::takeLibraryErrors()
{
    std::lock_guard<std::mutex> lock(m_libraryMutex);
    QStringList errors;
    errors.swap(m_libraryErrors);
    return errors;
}

void MqttSink::onConnect(mosquitto *, void *self, int result)
{
    auto *sink = static_cast<MqttSink *>(self);
    if (result != 0) {
        sink->m_refusal = result;
        sink->schedule(&MqttSink::brokerRefused);
        return;
    }
    sink->m_connectedAt = steadyMs();
    sink->m_connected = true;
    sink->schedule(&MqttSink::brokerReached);
}

void MqttSink::onDisconnect(mosquitto *, void *self, int result)
{
    auto *sink = static_cast<MqttSink *>(self);
    sink->m_disconnectErrno = result == MOSQ_ERR_ERRNO ? errno : 0;
    sink->m_lostBeforeLogin = !sink->m_connected.exchange(false);
    // Messages of QoS 0 in the client are gone with the connection.
    if (sink->m_qos == 0)
        sink->m_inFlight = 0;
    if (result != 0) {
        sink->m_disconnectResult = result;
        ++sink->m_lostConnection;
        sink->schedule(&MqttSink::brokerLost);
    }
}

void MqttSink::onLog(mosquitto *, void *self, int level, const char *text)
{
    // Failures of TLS come only this way when the client's thread meets them.
    if (level != MOSQ_LOG_ERR || !text)
        return;
    auto *sink = static_cast<MqttSink *>(self);
    {
        std::lock_guard<std::mutex> lock(sink->m_libraryMutex);
        // Kept short: a client retrying for hours must not collect every attempt's lines.
        if (sink->m_libraryErrors.size() >= 8)
            sink->m_libraryErrors.removeFirst();
        sink->m_libraryErrors.append(QString::fromUtf8(text));
    }
    sink->schedule(&MqttSink::libraryFailed);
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
    if (!m_connected || m_failed)
        return;
    takeLibraryErrors();
    if (m_outageSince != 0) {
        report(QStringLiteral("MQTT broker %1 reached%2 after %3 s; %4 readings waited in the "
                              "queue")
                   .arg(brokerName(), m_everConnected ? QStringLiteral(" again") : QString())
                   .arg(double(steadyMs() - m_outageSince) / 1000.0, 0, 'f', 1)
                   .arg(pending()));
        m_outageSince = 0;
    }
    m_everConnected = true;
    // Retained, so that a subscriber that comes later still learns the state; the card first,
    // so that one who sees the meter online knows what it is.
    if (!m_info.isEmpty())
        publish(m_infoTopic, m_info, true);
    publish(m_statusTopic, onlineText, true);
    QTimer::singleShot(ResendSettleMs + 1, this, &MqttSink::pump);
}

void MqttSink::brokerLost()
{
    if (m_lostConnection.exchange(0) == 0 || m_connected || m_failed)
        return;
    if (m_url.tls && m_lostBeforeLogin && m_disconnectErrno == EPROTO) {
        tlsClosedEarly();
        return;
    }
    // "Lost" says it all for the common case; other causes are named.
    const int result = m_disconnectResult;
    outageBegins(result == MOSQ_ERR_CONN_LOST
                     ? QString()
                     : MqttReason::plain(QString::fromUtf8(mosquitto_strerror(result))));
}

void MqttSink::brokerRefused()
{
    const int code = m_refusal;
    const QString reason = MqttReason::plain(QString::fromUtf8(mosquitto_connack_string(code)));
    if (!MqttReason::refusalIsFinal(code)) {
        outageBegins(reason);
        return;
    }
    fail(m_url.user.isEmpty()
             ? QStringLiteral("the MQTT broker %1 refused the connection without a login: %2")
                   .arg(brokerName(), reason)
             : QStringLiteral("the MQTT broker %1 refused the login as '%2': %3")
                   .arg(brokerName(), m_url.user, reason));
}

void MqttSink::libraryFailed()
{
    const QStringList errors = takeLibraryErrors();
    if (errors.isEmpty() || m_failed || m_connected)
        return;
    const QString reason = MqttReason::joined(errors);
    if (m_url.tls && MqttReason::tlsFailureIsFinal(reason))
        fail(QStringLiteral("TLS with the MQTT broker %1 failed: %2").arg(brokerName(), reason));
    else
        outageBegins(reason);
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
        if (!publish(m_readingTopic, m_waiting.front().data, false))
            break;
        m_waiting.popFront();
    }
}

bool MqttSink::write(const Reading &reading)
{
    // A buffer of its own: the queue keeps it until the broker has the message.
    QByteArray payload;
    QByteArray members = m_runMembers;
    ReadingFormat::appendJsonMember(&members, "seq", ++m_sequence);
    LabMessage::appendDisplayMembers(&members, reading);
    ReadingFormat::appendJson(&payload, reading, members);
    m_waiting.push(std::move(payload), m_inFlight);
    pump();
    return true;
}

bool MqttSink::sync()
{
    report(m_waiting.takeDropReport(QStringLiteral("MQTT")));
    return true;
}

bool MqttSink::finish()
{
    if (!m_client)
        return true;
    // The failure was the reason of the run's end; nothing more reaches that broker.
    if (m_failed) {
        m_committed = qMax<qint64>(0, m_sequence - m_waiting.dropped() - pending());
        return false;
    }
    // "offline" goes after the last reading, so a subscriber never sees a reading after it.
    bool offlineSent = false;
    QElapsedTimer stalled;
    stalled.start();
    qint64 last = pending();
    while ((pending() > 0 || !offlineSent) && !m_failed && stalled.elapsed() < FinishStallMs) {
        // The client's thread tells of a connection through queued calls, which no event loop
        // delivers here: a broker reached again while the run ends is still told so.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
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
    if (m_failed) {
        m_committed = qMax<qint64>(0, m_sequence - m_waiting.dropped() - pending());
        return false;
    }
    m_retryTimer.stop();
    sync();
    const qint64 left = pending() - (offlineSent && m_inFlight > 0 ? 1 : 0);
    // Neither dropped from the full queue nor left in it: the broker has them.
    m_committed = qMax<qint64>(0, m_sequence - m_waiting.dropped() - left);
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
