// SPDX-License-Identifier: GPL-3.0-or-later
// Readings of every meter publishing under a broker prefix, taken instead of a meter's: each
// once, in the order of its run, with gaps told once.
#include "MqttSource.h"

#include "MqttReason.h"
#include "MqttTls.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMetaObject>
#include <QSysInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mosquitto.h>
#include <thread>

namespace {

// Subscribes to a broker through libmosquitto and hands readings to a handler on the thread that
// owns the object. open() sets the client up and calls tryConnect(), which a timer repeats until
// the library's own thread can take over connecting and reconnecting. The static callbacks may run
// on that thread: they leave what they learned in atomics or in lists under m_mutex, then queue a
// method to the owner's thread. Messages travel from onMessage() through m_inbox to deliver(),
// which parses them, drops repeats and tells gaps. An outage is reported and waited out, whereas
// fail() ends the source for good. TLS files, password and client id must be set before open(),
// which reads them.
constexpr int KeepAliveSeconds = 10;
constexpr int ReconnectDelayMinSeconds = 1;
constexpr int ReconnectDelayMaxSeconds = 8;
// The timer ticks far more often than it connects: tryConnect() returns at once until m_nextTryAt
// is due.
constexpr int RetryTickMs = 100;
// Received and not yet handed on, at most: beyond it the client's thread waits.
constexpr size_t InboxLimit = 100000;

// A steady clock, so that setting the system's time neither stretches a retry delay nor distorts
// the length of an outage.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Setting up and cleaning up libmosquitto concerns the whole process, so the sources here share a
// count: the first one in initialises the library, the last one out cleans it up.
std::mutex libraryMutex;
int libraryUsers = 0;

} // namespace

MqttSource::MqttSource(const MqttUrl &url, QObject *parent)
    : QObject(parent), m_url(url), m_retryDelayMs(ReconnectDelayMinSeconds * 1000)
{
    m_filter = url.prefix.toUtf8() + "/#";
    // The broker keeps a session by its client id: the same collector gets the same one.
    const QByteArray place = QSysInfo::machineHostName().toUtf8() + '/' + url.prefix.toUtf8();
    // The hash brings a host name and prefix of any length down to 16 hex digits, 33 characters
    // with the leading text. Two prefixes collected on one host get different ids; with the same
    // id, the broker would drop one client when the other connects.
    m_clientId = QStringLiteral("dv215340-collect-") +
                 QString::fromLatin1(
                     QCryptographicHash::hash(place, QCryptographicHash::Sha1).toHex().left(16));
}

// The thread must end before the client it uses is destroyed, and the client before the library is
// cleaned up. After stop() or fail() m_looping is false and only the last two steps remain. A
// source without a client holds no share in libraryUsers, because open() gives it back when
// mosquitto_new() fails.
MqttSource::~MqttSource()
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

void MqttSource::setTlsFiles(const QString &caFile, const QString &certFile, const QString &keyFile)
{
    m_caFile = caFile;
    m_certFile = certFile;
    m_keyFile = keyFile;
}

QString MqttSource::brokerName() const
{
    // The host is kept without brackets, so a colon in it marks an IPv6 address: host ::1 with
    // port 1883 is shown as [::1]:1883.
    return m_url.host.contains(QLatin1Char(':'))
               ? QStringLiteral("[%1]:%2").arg(m_url.host).arg(m_url.port)
               : QStringLiteral("%1:%2").arg(m_url.host).arg(m_url.port);
}

QString MqttSource::address() const
{
    return QStringLiteral("%1://%2/%3/#")
        .arg(m_url.tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), brokerName(),
             m_url.prefix);
}

bool MqttSource::open()
{
    {
        std::lock_guard<std::mutex> lock(libraryMutex);
        if (libraryUsers++ == 0)
            mosquitto_lib_init();
    }
    // The false asks for a session that outlives the connection; with a clean one the broker would
    // forget the subscription and what it had queued for it. The last argument comes back as self
    // in the callbacks.
    m_client = mosquitto_new(m_clientId.toUtf8().constData(), false, this);
    if (!m_client) {
        std::lock_guard<std::mutex> lock(libraryMutex);
        if (--libraryUsers == 0)
            mosquitto_lib_cleanup();
        m_error = QStringLiteral("cannot set up the MQTT client");
        return false;
    }
    mosquitto_int_option(m_client, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(m_client, &MqttSource::onConnect);
    mosquitto_disconnect_callback_set(m_client, &MqttSource::onDisconnect);
    mosquitto_message_callback_set(m_client, &MqttSource::onMessage);
    mosquitto_log_callback_set(m_client, &MqttSource::onLog);
    mosquitto_reconnect_delay_set(m_client, ReconnectDelayMinSeconds, ReconnectDelayMaxSeconds,
                                  true);
    // A user name without a password is passed on with a null password, so the login carries the
    // name alone.
    if (!m_url.user.isEmpty() &&
        mosquitto_username_pw_set(m_client, m_url.user.toUtf8().constData(),
                                  m_password.isEmpty() ? nullptr : m_password.constData()) !=
            MOSQ_ERR_SUCCESS) {
        m_error = QStringLiteral("cannot set the MQTT user name");
        return false;
    }
    if (m_url.tls && !MqttTls::setUp(m_client, m_caFile, m_certFile, m_keyFile, &m_error))
        return false;
    m_retryTimer.setInterval(RetryTickMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &MqttSource::tryConnect);
    tryConnect();
    // An outage leaves m_error empty, so a broker that is merely away still gives true while the
    // retries go on; a failure that went through fail() gives false.
    return m_error.isEmpty();
}

// Makes the first connection attempt and the later ones until one is accepted for the client's
// thread. Failures that a retry cannot mend go to fail(); for others the delay doubles up to its
// cap, so the waits are 1, 2, 4, 8 and then 8 seconds again.
void MqttSource::tryConnect()
{
    if (m_looping || m_failed || steadyMs() < m_nextTryAt)
        return;
    const int connecting = mosquitto_connect_async(m_client, m_url.host.toUtf8().constData(),
                                                   m_url.port, KeepAliveSeconds);
    // Saved at once, because the calls below may overwrite errno before the reason is put
    // together.
    const int error = errno;
    if (connecting == MOSQ_ERR_SUCCESS) {
        // From here on the client's own thread reconnects.
        m_retryTimer.stop();
        m_looping = mosquitto_loop_start(m_client) == MOSQ_ERR_SUCCESS;
        if (!m_looping)
            fail(QStringLiteral("cannot start the MQTT client"));
        return;
    }
    const QString reason = MqttReason::joined(takeLibraryErrors());
    if (connecting == MOSQ_ERR_TLS && MqttReason::tlsFailureIsFinal(reason)) {
        fail(QStringLiteral("TLS with the MQTT broker %1 failed: %2").arg(brokerName(), reason));
        return;
    }
    if (connecting == MOSQ_ERR_INVAL || connecting == MOSQ_ERR_NOMEM) {
        fail(QStringLiteral("cannot connect to the MQTT broker %1: %2")
                 .arg(brokerName(),
                      MqttReason::plain(QString::fromUtf8(mosquitto_strerror(connecting)))));
        return;
    }
    outageBegins(connecting == MOSQ_ERR_ERRNO
                     ? QString::fromLocal8Bit(std::strerror(error))
                     : MqttReason::plain(QString::fromUtf8(mosquitto_strerror(connecting))));
    m_nextTryAt = steadyMs() + m_retryDelayMs;
    m_retryDelayMs = qMin(2 * m_retryDelayMs, ReconnectDelayMaxSeconds * 1000);
    m_retryTimer.start();
}

void MqttSource::onConnect(mosquitto *client, void *self, int result)
{
    auto *source = static_cast<MqttSource *>(self);
    if (result != 0) {
        // Stored before the call is queued, so that brokerRefused() finds the code when it runs on
        // the owner's thread.
        source->m_refusal = result;
        QMetaObject::invokeMethod(source, &MqttSource::brokerRefused, Qt::QueuedConnection);
        return;
    }
    // Again on every connection: a broker that lost its sessions has forgotten it.
    mosquitto_subscribe(client, nullptr, source->m_filter.constData(), 1);
    source->m_connected = true;
    QMetaObject::invokeMethod(source, &MqttSource::brokerReached, Qt::QueuedConnection);
}

void MqttSource::onDisconnect(mosquitto *, void *self, int result)
{
    auto *source = static_cast<MqttSource *>(self);
    source->m_connected = false;
    // A result of 0 is the answer to this program's own mosquitto_disconnect() and is no outage.
    if (result != 0) {
        source->m_disconnectResult = result;
        QMetaObject::invokeMethod(source, &MqttSource::brokerLost, Qt::QueuedConnection);
    }
}

void MqttSource::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *source = static_cast<MqttSource *>(self);
    // Readings only: not the status, commands or what else shares the prefix.
    const char *topic = message->topic;
    // The suffix is 8 characters long, so a shorter topic is turned away before the pointer
    // arithmetic. For lab/meter/reading, 17 characters, the comparison starts at offset 9.
    const size_t length = topic ? std::strlen(topic) : 0;
    if (!message->payload || message->payloadlen <= 0 || length < 8 ||
        std::strcmp(topic + length - 8, "/reading") != 0)
        return;
    bool first = false;
    for (;;) {
        std::unique_lock<std::mutex> lock(source->m_mutex);
        // A caller that falls behind holds the client back rather than growing without end.
        if (source->m_inbox.size() >= InboxLimit && !source->m_stopping) {
            // The lock is given up before sleeping, since deliver() needs it to empty the inbox.
            // Once m_stopping is set the limit no longer holds, so the thread cannot wait for an
            // owner that is itself waiting for the thread.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // One queued deliver() empties the whole inbox, so only the message that finds it empty
        // has to ask for one. Test and append share one lock: a message that comes after the swap
        // sees an empty inbox and asks again.
        first = source->m_inbox.empty();
        // Copies the bytes, as the library frees the message when the callback returns.
        source->m_inbox.emplace_back(static_cast<const char *>(message->payload),
                                     message->payloadlen);
        break;
    }
    if (first)
        QMetaObject::invokeMethod(source, &MqttSource::deliver, Qt::QueuedConnection);
}

void MqttSource::onLog(mosquitto *, void *self, int level, const char *text)
{
    if (level != MOSQ_LOG_ERR || !text)
        return;
    auto *source = static_cast<MqttSource *>(self);
    {
        std::lock_guard<std::mutex> lock(source->m_mutex);
        // Keeps the latest eight texts, so that a long outage cannot grow the list.
        if (source->m_libraryErrors.size() >= 8)
            source->m_libraryErrors.removeFirst();
        source->m_libraryErrors.append(QString::fromUtf8(text));
    }
    QMetaObject::invokeMethod(source, &MqttSource::libraryFailed, Qt::QueuedConnection);
}

QStringList MqttSource::takeLibraryErrors()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList errors;
    errors.swap(m_libraryErrors);
    return errors;
}

void MqttSource::brokerReached()
{
    // The connection may have gone again before this queued call ran; then there is nothing to
    // announce.
    if (!m_connected || m_failed)
        return;
    // Thrown away on purpose: these errors belong to attempts before this connection and must not
    // explain a later outage.
    takeLibraryErrors();
    if (m_outageSince != 0)
        report(QStringLiteral("MQTT broker %1 reached%2 after %3 s")
                   .arg(brokerName(), m_everConnected ? QStringLiteral(" again") : QString())
                   .arg(double(steadyMs() - m_outageSince) / 1000.0, 0, 'f', 1));
    m_outageSince = 0;
    m_everConnected = true;
}

void MqttSource::brokerLost()
{
    // Skipped when the client has already reconnected, or was stopped, before this queued call
    // ran.
    if (m_connected || m_failed || !m_looping)
        return;
    const int result = m_disconnectResult;
    // For a plain lost connection the reason stays empty, as the reported line already says that
    // the broker was lost.
    outageBegins(result == MOSQ_ERR_CONN_LOST
                     ? QString()
                     : MqttReason::plain(QString::fromUtf8(mosquitto_strerror(result))));
}

void MqttSource::brokerRefused()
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

void MqttSource::libraryFailed()
{
    if (m_failed || m_connected)
        return;
    const QStringList errors = takeLibraryErrors();
    // Each logged error queues a call, but the first to run takes all the texts, and tryConnect()
    // may have taken them before; the calls left over end here.
    if (errors.isEmpty())
        return;
    const QString reason = MqttReason::joined(errors);
    if (m_url.tls && MqttReason::tlsFailureIsFinal(reason))
        fail(QStringLiteral("TLS with the MQTT broker %1 failed: %2").arg(brokerName(), reason));
    else
        outageBegins(reason);
}

void MqttSource::outageBegins(const QString &reason)
{
    // Further failures within one outage neither repeat the line nor move its start, so
    // brokerReached() measures from the first.
    if (m_outageSince != 0)
        return;
    m_outageSince = steadyMs();
    const QString why = reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason);
    report(m_everConnected
               ? QStringLiteral("MQTT broker %1 lost%2; it is retried").arg(brokerName(), why)
               : QStringLiteral("MQTT broker %1 not reachable%2; it is retried")
                     .arg(brokerName(), why));
}

void MqttSource::fail(const QString &line)
{
    if (m_failed)
        return;
    m_failed = true;
    m_error = line;
    m_retryTimer.stop();
    // Must come before the thread is stopped: onMessage() may be waiting for room that only this
    // thread can make, and mosquitto_loop_stop() would then never return. The disconnect comes
    // first too, because an unforced stop waits for the thread to end by itself.
    m_stopping = true;
    if (m_looping) {
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, false);
        m_looping = false;
    }
    // Last, so that whoever receives the signal finds error() set and the client stopped.
    emit failed();
}

void MqttSource::stop()
{
    m_retryTimer.stop();
    // The caller waits for the client's thread below, and delivers nothing meanwhile.
    m_stopping = true;
    if (m_looping) {
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, false);
        m_looping = false;
    }
    m_connected = false;
    // What the broker already handed over is this program's to keep.
    deliver();
}

void MqttSource::deliver()
{
    std::vector<QByteArray> inbox;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out whole, so that parsing and the handler run without the lock and the client's
        // thread can go on adding messages.
        inbox.swap(m_inbox);
    }
    for (const QByteArray &payload : inbox) {
        if (!m_message.parse(payload)) {
            // Told for the first and then every thousandth, so that a stray publisher cannot
            // flood the log.
            if (m_notUnderstood++ % 1000 == 0)
                report(QStringLiteral("MQTT: a message under %1 is not a reading of this "
                                      "program and was left aside (%2 so far)")
                           .arg(address())
                           .arg(m_notUnderstood));
            continue;
        }
        RunSequences::Gap gap;
        if (!m_sequences.take(m_message.run.id, m_message.seq, &gap)) {
            ++m_repeats;
            continue;
        }
        // The first accepted reading of a run stores its description, and later readings of that
        // run are handed on with the stored one.
        auto run = m_runs.find(m_message.run.id);
        if (run == m_runs.end())
            run = m_runs.insert(m_message.run.id, m_message.run);
        // Told before the reading that revealed the gap is handed on.
        if (gap.first > 0)
            report(QStringLiteral("MQTT: readings %1 to %2 of run %3 ('%4') are missing")
                       .arg(gap.first)
                       .arg(gap.last)
                       .arg(QString::fromLatin1(run->id), run->device));
        ++m_received;
        if (m_handler)
            m_handler(run.value(), m_message.seq, m_message.reading);
    }
}

void MqttSource::report(const QString &line)
{
    if (m_report && !line.isEmpty())
        m_report(line);
}
