// SPDX-License-Identifier: GPL-3.0-or-later
// A private mosquitto broker on a free loopback port, started and stopped by a test or benchmark.
#include "MqttBroker.h"

#include "TestServers.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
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

// Tries one TCP connection and closes it without sending any MQTT; start() polls this to learn
// when the listener is open.
bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The broker's own subscriber, beside the user a test logs in as.
const char *const watcherUser = "watcher";
const char *const watcherPassword = "watcher-password";

} // namespace

MqttBroker::MqttBroker() : MqttBroker(Options()) {}

MqttBroker::MqttBroker(const Options &options) : m_options(options) {}

MqttBroker::~MqttBroker()
{
    // Runs before the members are destroyed, so the broker ends with SIGTERM while its folder
    // still exists.
    stop();
}

QString MqttBroker::url(const QString &prefix) const
{
    return QStringLiteral("%1://127.0.0.1:%2/%3")
        .arg(m_options.tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"))
        .arg(m_port)
        .arg(prefix);
}

MqttAccess MqttBroker::subscriberAccess() const
{
    MqttAccess access;
    // Without a user the broker accepts anonymous clients, and the empty fields make the
    // subscriber send no login.
    if (!m_options.user.isEmpty()) {
        access.user = watcherUser;
        access.password = watcherPassword;
    }
    if (m_options.tls)
        access.caFile = file("ca.pem");
    // MqttSubscriber passes these two on only together with a caFile, so they take effect only
    // when TLS is on as well.
    if (m_options.requireCertificate) {
        access.certFile = file("client.pem");
        access.keyFile = file("client.key");
    }
    return access;
}

bool MqttBroker::runTool(const QString &program, const QStringList &arguments)
{
    return TestServers::run(m_dir.path(), program, arguments, &m_error);
}

bool MqttBroker::makeCertificates()
{
    return TestServers::makeCertificates(m_dir.path(), &m_error);
}

bool MqttBroker::makePasswordFile()
{
    // "-c" creates the file anew, so only the first call may have it; on the second it would drop
    // the test's user. "-b" takes the password from the command line instead of asking. The name
    // is relative and start() refers to the same file as file("passwords"), so the tool has to run
    // in the broker's folder.
    return runTool("mosquitto_passwd",
                   {"-c", "-b", "passwords", m_options.user, m_options.password}) &&
           runTool("mosquitto_passwd", {"-b", "passwords", watcherUser, watcherPassword});
}

QString MqttBroker::program()
{
    // Initialised at the first call and kept for the whole process, so a later change of PATH is
    // not noticed.
    static const QString found = [] {
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
        return onPath.isEmpty()
                   ? QStandardPaths::findExecutable(QStringLiteral("mosquitto"),
                                                    {"/usr/local/sbin", "/usr/sbin", "/sbin"})
                   : onPath;
    }();
    return found;
}

QString MqttBroker::unavailable()
{
    return program().isEmpty() ? QStringLiteral("no MQTT broker: mosquitto is neither on PATH nor "
                                                "in /usr/local/sbin, /usr/sbin or /sbin")
                               : QString();
}

// Prepares certificates and passwords once, then makes up to five attempts, each writing the
// configuration, launching the broker and polling its port. On false, error() says why.
bool MqttBroker::start()
{
    if (program().isEmpty()) {
        m_error = unavailable();
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // Port 0 means that no launch has been tried yet. Certificates and passwords stay in the
    // folder, so a restart uses them again and clients' copies of the CA stay valid.
    const bool firstStart = m_port == 0;
    if (firstStart && m_options.tls && !makeCertificates())
        return false;
    if (firstStart && !m_options.user.isEmpty() && !makePasswordFile())
        return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A restart first tries its old port; from the second attempt on a new one is picked, so
        // callers should ask port() or url() again after start().
        if (m_port == 0 || attempt > 0)
            m_port = TestServers::freePort();
        // As root the broker would switch to its own user, which cannot reach this folder.
        const passwd *user = ::getpwuid(::geteuid());
        // Written again for each attempt, because the port may have changed; WriteOnly alone
        // empties the old file.
        QFile config(m_dir.filePath("mosquitto.conf"));
        if (!config.open(QIODevice::WriteOnly)) {
            m_error = config.errorString();
            return false;
        }
        // Persistence keeps sessions in the folder across a stop and start; the location needs its
        // final slash because the broker appends the file name to it. A limit of 0 lifts the cap
        // on the number of messages queued for a subscriber that is away.
        QString text = QStringLiteral("user %1\n"
                                      "listener %2 127.0.0.1\n"
                                      "persistence true\n"
                                      "persistence_location %3/\n"
                                      "max_queued_messages 0\n")
                           .arg(QString::fromLocal8Bit(user ? user->pw_name : "root"))
                           .arg(m_port)
                           .arg(m_dir.path());
        if (m_options.user.isEmpty())
            text += QStringLiteral("allow_anonymous true\n");
        else
            text +=
                QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(file("passwords"));
        if (m_options.tls)
            text += QStringLiteral("cafile %1\ncertfile %2\nkeyfile %3\n")
                        .arg(file("ca.pem"), file("server.pem"), file("server.key"));
        if (m_options.requireCertificate)
            text += QStringLiteral("require_certificate true\n");
        config.write(text.toUtf8());
        // Closing writes out what is buffered, so the broker reads a complete file.
        config.close();
        m_process.setProgram(program());
        m_process.setArguments({QStringLiteral("-c"), config.fileName()});
        m_process.setStandardOutputFile(QProcess::nullDevice());
        // Appending keeps the output of earlier attempts and runs.
        m_process.setStandardErrorFile(file("mosquitto.log"), QIODevice::Append);
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            m_error = m_process.errorString();
            return false;
        }
        bool listening = false;
        // Waits for either outcome: the port answers, or the process has ended, for instance
        // because the port was taken. The second saves waiting the full 10 seconds. qWaitFor
        // handles events meanwhile, which lets the process state change.
        const bool settled = QTest::qWaitFor(
            [&] {
                listening = accepts(m_port);
                return listening || m_process.state() != QProcess::Running;
            },
            10000);
        if (settled && listening)
            return true;
        // Ends a broker that runs but does not listen, since QProcess cannot start again while its
        // program is running.
        stop();
        // A restart keeps its port; another process may have taken it meanwhile.
    }
    m_error = QStringLiteral("mosquitto did not start");
    return false;
}

void MqttBroker::stop()
{
    // Makes a second stop, or the destructor's after an explicit one, do nothing.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // SIGTERM lets the broker save its sessions for the next start.
    m_process.terminate();
    // The broker gets 10 seconds to save and exit. After a kill, whatever it had not yet written
    // is lost.
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Shared by the caller's thread and the library's network thread, which gets it as the callbacks'
// user pointer. The filter is set before that thread starts and only read afterwards, so it needs
// no lock; the flag is atomic and the mutex guards the messages.
struct MqttSubscriber::State
{
    mosquitto *client = nullptr;
    QByteArray filter;
    std::atomic<bool> subscribed{false};
    mutable QMutex mutex;
    QList<Message> messages;
};

MqttSubscriber::MqttSubscriber(int port, const QByteArray &topicFilter, const QByteArray &clientId,
                               const MqttAccess &access)
    : m_state(new State)
{
    mosquitto_lib_init();
    m_state->filter = topicFilter;
    // Without an id the session must be clean and the library makes up an id; with one the clean
    // flag is false, so the broker keeps the session. The last argument comes back as "self" in
    // the callbacks.
    m_state->client = mosquitto_new(clientId.isEmpty() ? nullptr : clientId.constData(),
                                    clientId.isEmpty(), m_state);
    // Retries every second without a growing delay, so the subscriber is back soon after a broker
    // restart.
    mosquitto_reconnect_delay_set(m_state->client, 1, 1, false);
    if (!access.user.isEmpty())
        mosquitto_username_pw_set(m_state->client, access.user.constData(),
                                  access.password.constData());
    if (!access.caFile.isEmpty()) {
        // Named variables keep the encoded names alive while the call uses their pointers.
        const QByteArray caFile = QFile::encodeName(access.caFile);
        const QByteArray certFile = QFile::encodeName(access.certFile);
        const QByteArray keyFile = QFile::encodeName(access.keyFile);
        mosquitto_tls_set(m_state->client, caFile.constData(), nullptr,
                          certFile.isEmpty() ? nullptr : certFile.constData(),
                          keyFile.isEmpty() ? nullptr : keyFile.constData(), nullptr);
    }
    // Subscribing here rather than once after connecting repeats it at each reconnect, which a
    // clean session needs because the broker has forgotten its subscription. The lambdas capture
    // nothing, as the C library takes plain function pointers.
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
            // Topic and payload belong to the library and are freed after the callback, so both
            // are copied. The payload is copied by length because it may contain zero bytes.
            state->messages.append(
                {QByteArray(message->topic),
                 QByteArray(static_cast<const char *>(message->payload), message->payloadlen),
                 message->retain});
        });
    // Returns without waiting for the connection; the thread started next does the network work.
    // The callbacks are set before it, so no early event is missed.
    mosquitto_connect_async(m_state->client, "127.0.0.1", port, 10);
    mosquitto_loop_start(m_state->client);
}

MqttSubscriber::~MqttSubscriber()
{
    // The order matters: the thread must have ended before the client and the state its callbacks
    // use are freed.
    mosquitto_disconnect(m_state->client);
    mosquitto_loop_stop(m_state->client, true);
    mosquitto_destroy(m_state->client);
    delete m_state;
    mosquitto_lib_cleanup();
}

// True once the broker has acknowledged a subscription. Messages published earlier without the
// retain flag may not arrive. The flag is not reset when the connection drops.
bool MqttSubscriber::waitSubscribed(int timeoutMs)
{
    return QTest::qWaitFor([this] { return bool(m_state->subscribed); }, timeoutMs);
}

QList<MqttSubscriber::Message> MqttSubscriber::messages() const
{
    // The caller gets its own copy, so it can go through the list while the network thread
    // appends.
    QMutexLocker lock(&m_state->mutex);
    return m_state->messages;
}

QList<QByteArray> MqttSubscriber::payloads(const QByteArray &topic) const
{
    QList<QByteArray> payloads;
    for (const Message &message : messages()) {
        // Compares whole topic names; wildcards work only in the subscriber's filter.
        if (message.topic == topic)
            payloads.append(message.payload);
    }
    return payloads;
}

bool MqttSubscriber::waitFor(const QByteArray &topic, int count, int timeoutMs) const
{
    // Counts from the subscriber's construction, not from this call: with 3 payloads already
    // there, a count of 5 waits for 2 more.
    return QTest::qWaitFor([&] { return payloads(topic).size() >= count; }, timeoutMs);
}

bool MqttSubscriber::waitForLast(const QByteArray &topic, const QByteArray &payload,
                                 int timeoutMs) const
{
    return QTest::qWaitFor(
        [&] {
            // With nothing received the index is -1, for which value() returns an empty array
            // instead of failing. A payload that is the latest only briefly can pass between two
            // checks unseen.
            const QList<QByteArray> received = payloads(topic);
            return received.value(received.size() - 1) == payload;
        },
        timeoutMs);
}
