// SPDX-License-Identifier: GPL-3.0-or-later
// Readings as JSON messages to an MQTT broker, with a bounded queue while the broker is away.
#pragma once

#include "OptionValues.h"
#include "ReadingQueue.h"
#include "ReadingSink.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>

struct RunInfo;
struct mosquitto;

class MqttSink : public QObject, public ReadingSink
{
    Q_OBJECT

public:
    // Topics are PREFIX/<device>/reading and PREFIX/<device>/status.
    MqttSink(const MqttUrl &url, const QString &device, int qos, int queueLimit,
             QObject *parent = nullptr);
    ~MqttSink() override;

    // Lines for standard error: the start and end of an outage and readings dropped from a full
    // queue.
    void setReporter(std::function<void(const QString &)> report) { m_report = std::move(report); }
    // Every message names the run and numbers itself from 1, so that a subscriber can drop the
    // repeats that QoS 1 allows and see what is missing.
    void setRun(const RunInfo &run);
    // The meter's card (LabMessage::infoPayload), retained on PREFIX/<device>/info at every
    // connection; set before open().
    void setInfo(const QByteArray &info) { m_info = info; }
    // Sent with the user name of the address; set before open().
    void setPassword(const QByteArray &password) { m_password = password; }
    // For mqtts://: an empty caFile trusts the system's authorities; cert and key identify this
    // client to a broker that asks for it. Set before open().
    void setTlsFiles(const QString &caFile, const QString &certFile, const QString &keyFile);
    // Starts connecting in the background; false when the client cannot be set up, the host
    // name is unknown or the broker refused at once.
    bool open();
    bool write(const Reading &reading) override;
    bool sync() override;
    // Delivers what is queued while the broker keeps accepting, marks the device offline and
    // disconnects.
    bool finish() override;

    // A device description as one topic level: "Virtual meter (simulation)" is
    // "virtual-meter-simulation".
    static QString topicLevel(const QString &description);

    bool isConnected() const { return m_connected; }
    // True once the broker refused the login or TLS failed for good; error() says why.
    bool hasFailed() const { return m_failed; }
    // Readings neither delivered nor dropped yet.
    qint64 pending() const { return m_waiting.size() + m_inFlight; }

signals:
    // The broker refused the login or its certificate is not trusted: trying again cannot
    // help, and the client has stopped. Comes once, after open() succeeded.
    void failed();

private:
    static void onConnect(mosquitto *client, void *self, int result);
    static void onDisconnect(mosquitto *client, void *self, int result);
    static void onPublish(mosquitto *client, void *self, int messageId);
    static void onLog(mosquitto *client, void *self, int level, const char *text);

    void schedule(void (MqttSink::*step)());
    // Connects the first time; a broker not there yet is tried again with a growing delay.
    void tryConnect();
    void brokerReached();
    void brokerLost();
    void brokerRefused();
    void libraryFailed();
    // A failure at connecting that no retry mends ends the sink; others are an outage.
    void connectFailed(int result, int error);
    // The broker closed a TLS connection before it answered the login: it rejects this client.
    void tlsClosedEarly();
    void outageBegins(const QString &reason);
    void fail(const QString &line);
    void stopClient();
    bool setUpTls();
    QString brokerName() const;
    QStringList takeLibraryErrors();
    // Hands waiting messages to the client while fewer than the window are unacknowledged.
    void pump();
    bool publish(const QByteArray &topic, const QByteArray &payload, bool retain);
    void report(const QString &line);

    MqttUrl m_url;
    QByteArray m_password;
    QString m_caFile;
    QString m_certFile;
    QString m_keyFile;
    QByteArray m_runMembers; // ,"run_id":...,"device":... of every message
    qint64 m_sequence = 0;
    QByteArray m_readingTopic;
    QByteArray m_statusTopic;
    QByteArray m_infoTopic;
    QByteArray m_info;
    int m_qos;
    int m_window;
    mosquitto *m_client = nullptr;
    bool m_looping = false;
    QTimer m_retryTimer;
    qint64 m_nextTryAt = 0; // steady clock, milliseconds
    int m_retryDelayMs;
    std::function<void(const QString &)> m_report;
    // Touched by the client's thread; everything else belongs to the caller's thread.
    std::atomic<bool> m_connected{false};
    std::atomic<qint64> m_connectedAt{0}; // steady clock, milliseconds
    std::atomic<int> m_inFlight{0};
    std::atomic<int> m_lostConnection{0};
    std::atomic<int> m_disconnectResult{0};
    std::atomic<int> m_disconnectErrno{0};
    std::atomic<bool> m_lostBeforeLogin{false};
    std::atomic<int> m_refusal{0}; // the broker's CONNACK code
    std::mutex m_libraryMutex;
    QStringList m_libraryErrors; // under m_libraryMutex
    ReadingQueue m_waiting;
    bool m_everConnected = false;
    bool m_failed = false;
    qint64 m_outageSince = 0; // steady clock, milliseconds; 0: no outage
};
