// SPDX-License-Identifier: GPL-3.0-or-later
// A private mosquitto broker on a free loopback port, started and stopped by a test or benchmark.
#include "MqttBroker.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <mosquitto.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

MqttBroker::~MqttBroker()
{
    stop();
}

QString MqttBroker::url(const QString &prefix) const
{
    return QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(m_port).arg(prefix);
}

bool MqttBroker::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (m_port == 0 || attempt > 0)
            m_port = freePort();
        // As root the broker would switch to its own user, which cannot reach this folder.
        const passwd *user = ::getpwuid(::geteuid());
        QFile config(m_dir.filePath("mosquitto.conf"));
        if (!config.open(QIODevice::WriteOnly)) {
            m_error = config.errorString();
            return false;
        }
        config.write(QStringLiteral("listener %1 127.0.0.1\n"
                                    "allow_anonymous true\n"
                                    "persistence true\n"
                                    "persistence_location %2/\n"
                                    "max_queued_messages 0\n"
                                    "user %3\n")
                         .arg(m_port)
                         .arg(m_dir.path(), QString::fromLocal8Bit(user ? user->pw_name : "root"))
                         .toUtf8());
        config.close();
        m_process.setProgram(QStringLiteral("mosquitto"));
        m_process.setArguments({QStringLiteral("-c"), config.fileName()});
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            m_error = m_process.errorString();
            return false;
        }
        bool listening = false;
        const bool settled = QTest::qWaitFor(
            [&] {
                listening = accepts(m_port);
                return listening || m_process.state() != QProcess::Running;
            },
            10000);
        if (settled && listening)
            return true;
        stop();
        // A restart keeps its port; another process may have taken it meanwhile.
    }
    m_error = QStringLiteral("mosquitto did not start");
    return false;
}

void MqttBroker::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // SIGTERM lets the broker save its sessions for the next start.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

struct MqttSubscriber::State
{
    mosquitto *client = nullptr;
    QByteArray filter;
    std::atomic<bool> subscribed{false};
    mutable QMutex mutex;
    QList<Message> messages;
};

MqttSubscriber::MqttSubscriber(int port, const QByteArray &topicFilter, const QByteArray &clientId)
    : m_state(new State)
{
    mosquitto_lib_init();
    m_state->filter = topicFilter;
    m_state->client = mosquitto_new(clientId.isEmpty() ? nullptr : clientId.constData(),
                                    clientId.isEmpty(), m_state);
    mosquitto_reconnect_delay_set(m_state->client, 1, 1, false);
    mosquitto_connect_callback_set(m_state->client, [](mosquitto *client, void *self, int rc) {
        auto *state = static_cast<State *>(self);
        if (rc == 0)
            mosquitto_subscribe(client, nullptr, state->filter.constData(), 1);
    });
    mosquitto_subscribe_callback_set(m_state->client,
                                     [](mosquitto *, void *self, int, int, const int *) {
                                         static_cast<State *>(self)->subscribed = true;
                                     });
    mosquitto_message_callback_set(
        m_state->client, [](mosquitto *, void *self, const mosquitto_message *message) {
            auto *state = static_cast<State *>(self);
            QMutexLocker lock(&state->mutex);
            state->messages.append(
                {QByteArray(message->topic),
                 QByteArray(static_cast<const char *>(message->payload), message->payloadlen),
                 message->retain});
        });
    mosquitto_connect_async(m_state->client, "127.0.0.1", port, 10);
    mosquitto_loop_start(m_state->client);
}

MqttSubscriber::~MqttSubscriber()
{
    mosquitto_disconnect(m_state->client);
    mosquitto_loop_stop(m_state->client, true);
    mosquitto_destroy(m_state->client);
    delete m_state;
    mosquitto_lib_cleanup();
}

bool MqttSubscriber::waitSubscribed(int timeoutMs)
{
    return QTest::qWaitFor([this] { return bool(m_state->subscribed); }, timeoutMs);
}

QList<MqttSubscriber::Message> MqttSubscriber::messages() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->messages;
}

QList<QByteArray> MqttSubscriber::payloads(const QByteArray &topic) const
{
    QList<QByteArray> payloads;
    for (const Message &message : messages()) {
        if (message.topic == topic)
            payloads.append(message.payload);
    }
    return payloads;
}

bool MqttSubscriber::waitFor(const QByteArray &topic, int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return payloads(topic).size() >= count; }, timeoutMs);
}

bool MqttSubscriber::waitForLast(const QByteArray &topic, const QByteArray &payload,
                                 int timeoutMs) const
{
    return QTest::qWaitFor(
        [&] {
            const QList<QByteArray> received = payloads(topic);
            return received.value(received.size() - 1) == payload;
        },
        timeoutMs);
}
