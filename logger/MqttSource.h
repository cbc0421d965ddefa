// SPDX-License-Identifier: GPL-3.0-or-later
// Readings of every meter publishing under a broker prefix, taken instead of a meter's: each
// once, in the order of its run, with gaps told once.
#pragma once

#include "OptionValues.h"
#include "ReadingMessage.h"
#include "RunSequences.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

struct Reading;
struct RunInfo;
struct mosquitto;
struct mosquitto_message;

class MqttSource : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const RunInfo &run, qint64 seq, const Reading &reading)>;

    // Subscribes to PREFIX/# at QoS 1 in a session the broker keeps, so that readings published
    // while this program is away wait for it, and takes the messages of topics that end in
    // /reading.
    explicit MqttSource(const MqttUrl &url, QObject *parent = nullptr);
    ~MqttSource() override;

    // Every new reading, on the caller's thread.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Lines for standard error: the start and end of an outage, gaps, messages not understood.
    void setReporter(std::function<void(const QString &)> report) { m_report = std::move(report); }
    void setPassword(const QByteArray &password) { m_password = password; }
    void setTlsFiles(const QString &caFile, const QString &certFile, const QString &keyFile);
    // The session's client id; by default one made of the host's name and the prefix, the
    // same on every start.
    void setClientId(const QString &clientId) { m_clientId = clientId; }
    // Starts connecting in the background; false when the client cannot be set up or the host
    // is unknown.
    bool open();
    // Disconnects; readings received until then are still handed on.
    void stop();
    QString error() const { return m_error; }
    // "mqtt://HOST:PORT/PREFIX/#"
    QString address() const;

    qint64 received() const { return m_received; }
    qint64 repeats() const { return m_repeats; }
    qint64 missing() const { return m_sequences.missing(); }

signals:
    // The broker refused the login or TLS failed for good; error() says why. Once.
    void failed();

private:
    static void onConnect(mosquitto *client, void *self, int result);
    static void onDisconnect(mosquitto *client, void *self, int result);
    static void onMessage(mosquitto *client, void *self, const mosquitto_message *message);
    static void onLog(mosquitto *client, void *self, int level, const char *text);

    void tryConnect();
    void brokerReached();
    void brokerLost();
    void brokerRefused();
    void libraryFailed();
    void outageBegins(const QString &reason);
    void fail(const QString &line);
    void deliver();
    QString brokerName() const;
    QStringList takeLibraryErrors();
    void report(const QString &line);

    MqttUrl m_url;
    QByteArray m_password;
    QString m_caFile;
    QString m_certFile;
    QString m_keyFile;
    QString m_clientId;
    QByteArray m_filter;
    Handler m_handler;
    std::function<void(const QString &)> m_report;
    QString m_error;
    mosquitto *m_client = nullptr;
    bool m_looping = false;
    QTimer m_retryTimer;
    qint64 m_nextTryAt = 0;
    int m_retryDelayMs;
    bool m_everConnected = false;
    bool m_failed = false;
    qint64 m_outageSince = 0;
    ReadingMessage m_message;
    RunSequences m_sequences;
    QHash<QByteArray, RunInfo> m_runs;
    qint64 m_received = 0;
    qint64 m_repeats = 0;
    qint64 m_notUnderstood = 0;

    // Touched by the client's thread.
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_stopping{false}; // the client's thread no longer waits for room
    std::atomic<int> m_refusal{0};
    std::atomic<int> m_disconnectResult{0};
    std::mutex m_mutex;
    std::vector<QByteArray> m_inbox; // under m_mutex
    QStringList m_libraryErrors;     // under m_mutex
};
