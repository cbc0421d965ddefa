// SPDX-License-Identifier: GPL-3.0-or-later
// dv215340-log publishing to a real mosquitto broker on a loopback port.
#include "LoggerApp.h"
#include "MqttBroker.h"

#include <QSet>
#include <QtTest>
#include <csignal>

namespace {

const QByteArray readingTopic = "lab/virtual-meter-simulation/reading";
const QByteArray statusTopic = "lab/virtual-meter-simulation/status";

// The JSON Lines records as the reading's own members, without those naming the run.
QList<QByteArray> jsonLines(const QString &fileName)
{
    QList<QByteArray> lines;
    for (const QString &line : fileLines(fileName)) {
        QByteArray bytes = line.toUtf8();
        const int run = bytes.indexOf(",\"run_id\":");
        if (run >= 0)
            bytes = bytes.left(run) + '}';
        lines.append(bytes);
    }
    return lines;
}

// At least once may repeat a message after a reconnect; the first copy is the one that counts.
QList<QByteArray> withoutRepeats(const QList<QByteArray> &payloads)
{
    QList<QByteArray> unique;
    QSet<QByteArray> seen;
    for (const QByteArray &payload : payloads) {
        if (!seen.contains(payload)) {
            seen.insert(payload);
            unique.append(payload);
        }
    }
    return unique;
}

} // namespace

class tst_LoggerMqtt : public QObject
{
    Q_OBJECT

private slots:
    void everyReadingInOrder();
    void brokerAwayTwoSeconds();
    void lastWillWhenKilled();
    void oldestDroppedBeyondQueue();
};

void tst_LoggerMqtt::everyReadingInOrder()
{
    MqttBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    MqttSubscriber subscriber(broker.port(), "lab/#");
    QVERIFY(subscriber.waitSubscribed(10000));

    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "fast");
    const int count = 3000;
    const LoggerApp::Result result =
        app.run({"--count", QString::number(count), "--format", "jsonl", "-o", "out.jsonl",
                 "--mqtt", broker.url("lab"), "--mqtt-qos", "1"});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    const QList<QByteArray> written = jsonLines(app.path("out.jsonl"));
    QCOMPARE(written.size(), count);
    QVERIFY(subscriber.waitFor(readingTopic, count, 20000));
    QCOMPARE(subscriber.payloads(readingTopic), written);
    QVERIFY(subscriber.waitForLast(statusTopic, "offline", 10000));
    QCOMPARE(subscriber.payloads(statusTopic).first(), QByteArray("online"));
}

void tst_LoggerMqtt::brokerAwayTwoSeconds()
{
    MqttBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    // A persistent session: what the logger sends before this client is back waits for it.
    MqttSubscriber subscriber(broker.port(), readingTopic, "tst_LoggerMqtt-subscriber");
    QVERIFY(subscriber.waitSubscribed(10000));

    // Numbered readings, about one a millisecond, so that a repeat is known as one.
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    const int count = 5000;
    QStringList script = {"{\"devices\": [\"Virtual meter (simulation)\"]}"};
    for (int i = 1; i <= count; ++i)
        script << QStringLiteral("{\"reading\": {\"value\": %1}}").arg(i);
    app.setScript(script);
    QProcess logger;
    app.start(&logger, {"--count", QString::number(count), "--format", "jsonl", "-o", "out.jsonl",
                        "--mqtt", broker.url("lab")});
    QVERIFY(logger.waitForStarted());
    QVERIFY(waitForLines(app.path("out.jsonl"), 100, 20000));
    broker.stop();
    QTest::qWait(2000);
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    QVERIFY(logger.waitForFinished(60000));
    const QByteArray err = logger.readAllStandardError();
    QVERIFY2(logger.exitCode() == 0, err.constData());
    QVERIFY2(err.contains("lost") && err.contains("reached again"), err.constData());
    QVERIFY(!err.contains("dropped"));

    const QList<QByteArray> written = jsonLines(app.path("out.jsonl"));
    QCOMPARE(written.size(), count);
    QVERIFY(subscriber.waitFor(readingTopic, written.size(), 30000));
    QCOMPARE(withoutRepeats(subscriber.payloads(readingTopic)), written);
}

void tst_LoggerMqtt::lastWillWhenKilled()
{
    MqttBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    MqttSubscriber subscriber(broker.port(), statusTopic);
    QVERIFY(subscriber.waitSubscribed(10000));

    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "1");
    QProcess logger;
    app.start(&logger, {"-o", "out.csv", "--mqtt", broker.url("lab")});
    QVERIFY(logger.waitForStarted());
    QVERIFY(subscriber.waitForLast(statusTopic, "online", 20000));
    ::kill(pid_t(logger.processId()), SIGKILL);
    QVERIFY(logger.waitForFinished(10000));
    QVERIFY(subscriber.waitForLast(statusTopic, "offline", 10000));
    // Retained: a subscriber that comes afterwards learns it too.
    MqttSubscriber later(broker.port(), statusTopic);
    QVERIFY(later.waitFor(statusTopic, 1, 10000));
    QCOMPARE(later.messages().first().payload, QByteArray("offline"));
    QVERIFY(later.messages().first().retained);
}

void tst_LoggerMqtt::oldestDroppedBeyondQueue()
{
    MqttBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    const QByteArray topic = "lab/scripted-meter/reading";
    {
        MqttSubscriber session(broker.port(), topic, "tst_LoggerMqtt-queue");
        QVERIFY(session.waitSubscribed(10000));
    }
    broker.stop();

    // The broker is away for the whole run; the logger keeps the newest 50 and sends them
    // once it is back.
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    QStringList script;
    for (int i = 1; i <= 300; ++i)
        script << QStringLiteral("{\"reading\": {\"value\": %1}}").arg(i);
    app.setScript(script);
    QProcess logger;
    app.start(&logger, {"--count", "300", "--format", "jsonl", "-o", "out.jsonl", "--mqtt",
                        broker.url("lab"), "--mqtt-queue", "50", "--quiet"});
    QVERIFY(logger.waitForStarted());
    QVERIFY(waitForLines(app.path("out.jsonl"), 300, 20000));
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    MqttSubscriber subscriber(broker.port(), topic, "tst_LoggerMqtt-queue");
    QVERIFY(logger.waitForFinished(60000));
    const QByteArray err = logger.readAllStandardError();
    QVERIFY2(logger.exitCode() == 0, err.constData());
    QVERIFY2(err.contains("250 oldest readings dropped"), err.constData());
    const QList<QByteArray> written = jsonLines(app.path("out.jsonl"));
    QVERIFY(subscriber.waitFor(topic, 50, 20000));
    QCOMPARE(withoutRepeats(subscriber.payloads(topic)), written.mid(250));
}

QTEST_GUILESS_MAIN(tst_LoggerMqtt)
#include "tst_LoggerMqtt.moc"
