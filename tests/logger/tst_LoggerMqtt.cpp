// SPDX-License-Identifier: GPL-3.0-or-later
// dv215340-log publishing to a real mosquitto broker on a loopback port.
#include "LoggerApp.h"
#include "MqttBroker.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>
#include <QtTest>
#include <csignal>

namespace {

// The first level is the prefix the tests pass through broker.url("lab"), the second is the
// meter's device name in topic form. The topics hold only while the meter goes by that name, which
// is why brokerAwayTwoSeconds() names the same device in its script.
const QByteArray readingTopic = "lab/virtual-meter-simulation/reading";
const QByteArray statusTopic = "lab/virtual-meter-simulation/status";

// The JSON Lines records as the reading's own members, without those naming the run.
QList<QByteArray> jsonLines(const QString &fileName)
{
    // The line is cut at run_id and closed again, so {"value":5,"run_id":"x"} becomes {"value":5}.
    // Whatever follows run_id goes with it, so the reading's own members have to come before it. A
    // line without run_id is kept whole.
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
    // The set answers whether a payload was seen, the list keeps the order of arrival: A, B, A, C
    // gives A, B, C. Whole payloads are compared, and the sequence number inside them keeps two
    // equal readings apart.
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

// The members a message adds to a reading's own: the run, the number, and what a window needs
// to show the reading again.
const char *const addedMembers[] = {"seq",       "run_id",      "device", "mode",
                                    "mode_name", "range_count", "counts"};

// A reading's own members, without those a message adds.
QJsonObject readingMembers(const QByteArray &json)
{
    // Text that is no JSON object gives an empty object here, which then differs from a real
    // reading. Removing a name that is absent does nothing, so a file's line and a message can
    // both go through this.
    QJsonObject object = QJsonDocument::fromJson(json).object();
    for (const char *name : addedMembers)
        object.remove(QLatin1String(name));
    return object;
}

// Empty when the messages, their repeats dropped by sequence number as a subscriber would,
// are the written readings in order, numbered from 1, all of one run.
QString deliveryProblem(const QList<QByteArray> &payloads, const QList<QByteArray> &written)
{
    // Works in two passes: the first checks the numbering and run of each arrival and drops
    // repeats, the second compares what is left with the file by position. The first mismatch is
    // returned as text for QVERIFY2 to print.
    QList<QJsonObject> messages;
    QSet<qint64> seen;
    QString runId;
    for (const QByteArray &payload : payloads) {
        const QJsonObject message = QJsonDocument::fromJson(payload).object();
        // JSON numbers are read as doubles. A missing or non-numeric seq reads as 0, so the test
        // for less than 1 catches it together with a real 0.
        const qint64 seq = qint64(message.value(QLatin1String("seq")).toDouble());
        if (seq < 1)
            return QStringLiteral("no sequence number in %1").arg(QString::fromUtf8(payload));
        // The first message sets the run that the others must name. If it has no run_id, runId
        // stays empty and the null check on the parsed UUID below rejects it.
        if (runId.isEmpty())
            runId = message.value(QLatin1String("run_id")).toString();
        if (message.value(QLatin1String("run_id")).toString() != runId ||
            QUuid::fromString(runId).isNull())
            return QStringLiteral("run id '%1' in %2").arg(runId, QString::fromUtf8(payload));
        // Only the first arrival of a number is kept; a later one is dropped without comparing its
        // contents.
        if (!seen.contains(seq)) {
            seen.insert(seq);
            messages.append(message);
        }
    }
    // Must come before the loop, which reads written.at(i) for each message and relies on the two
    // lists being equally long.
    if (messages.size() != written.size())
        return QStringLiteral("%1 distinct messages for %2 readings")
            .arg(messages.size())
            .arg(written.size());
    for (int i = 0; i < messages.size(); ++i) {
        // Order is checked on first arrivals: 1, 2, 1, 2, 3 has shrunk to 1, 2, 3 and passes,
        // while 1, 3, 2 stops with "message 2 has seq 3".
        if (qint64(messages.at(i).value(QLatin1String("seq")).toDouble()) != i + 1)
            return QStringLiteral("message %1 has seq %2")
                .arg(i + 1)
                .arg(messages.at(i).value(QLatin1String("seq")).toDouble());
        const QJsonObject line = QJsonDocument::fromJson(written.at(i)).object();
        if (line.contains(QLatin1String("run_id")) &&
            line.value(QLatin1String("run_id")).toString() != runId)
            return QStringLiteral("the file names run %1, the broker %2")
                .arg(line.value(QLatin1String("run_id")).toString(), runId);
        // Every member of the file's line is in the message, unchanged, and the added ones too.
        QJsonObject reading = messages.at(i);
        // Taking the added members out while checking that they exist leaves only the reading's
        // own in the copy. A member newly added to the messages has to be listed in addedMembers
        // too, or the comparison below fails.
        for (const char *name : addedMembers) {
            if (!reading.contains(QLatin1String(name)))
                return QStringLiteral("message %1 has no '%2'").arg(i + 1).arg(name);
            reading.remove(QLatin1String(name));
        }
        // Objects are compared, not text, so the order of the members does not matter. The file's
        // line loses the same names as the message, which leaves like compared with like.
        if (reading != readingMembers(written.at(i)))
            return QStringLiteral("message %1 is %2, the file has %3")
                .arg(i + 1)
                .arg(
                    QString::fromUtf8(QJsonDocument(messages.at(i)).toJson(QJsonDocument::Compact)),
                    QString::fromUtf8(written.at(i)));
    }
    return {};
}

// Splitting an empty text gives one empty piece, not none. Removing the empty pieces makes silence
// count as zero lines, and blank lines in between do not count either.
QList<QByteArray> errorLines(const QByteArray &err)
{
    QList<QByteArray> lines = err.trimmed().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
int linesContaining(const QByteArray &err, const QByteArray &text)
{
    int found = 0;
    for (const QByteArray &line : errorLines(err))
        found += line.contains(text) ? 1 : 0;
    return found;
}

// Every reading of a run of the fast virtual meter reaches a subscriber of the broker.
void checkLoggedRun(const MqttBroker &broker, LoggerApp *app, const QStringList &arguments)
{
    const QByteArray topic = "lab/virtual-meter-simulation/reading";
    // Subscribed before the logger starts, since a message published earlier would not reach this
    // client. The broker supplies the access details, because the callers also use brokers that
    // ask for a login or a certificate.
    MqttSubscriber subscriber(broker.port(), topic, {}, broker.subscriberAccess());
    QVERIFY(subscriber.waitSubscribed(10000));
    const int count = 500;
    app->environment().insert("DV215340_SIMULATION", "fast");
    // The caller's arguments carry the broker's address and the login or TLS options; the rest is
    // the same for each caller.
    const LoggerApp::Result result =
        app->run(QStringList{"--count", QString::number(count), "--format", "jsonl", "-o",
                             "out.jsonl", "--quiet"} +
                 arguments);
    QVERIFY2(result.exitCode == 0, result.err.constData());
    const QList<QByteArray> written = jsonLines(app->path("out.jsonl"));
    QCOMPARE(written.size(), count);
    // The logger has ended by now, but the broker may still be passing messages on, so the count
    // is waited for and not read at once.
    QVERIFY(subscriber.waitFor(topic, count, 20000));
    const QString problem = deliveryProblem(subscriber.payloads(topic), written);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// A run without an end that must end by itself, at once, with exit code 2 and one line.
void checkRefusedRun(LoggerApp *app, const QStringList &arguments, const QByteArray &reason)
{
    // No --count is given, so a logger that accepted the connection would keep logging. That is
    // what makes an early end proof of the refusal.
    app->environment().insert("DV215340_SIMULATION", "1");
    const LoggerApp::Result result = app->run(QStringList{"-o", "out.csv", "--quiet"} + arguments);
    // Checked first, because an exit code means something only once the process has ended by
    // itself.
    QVERIFY2(result.finished, "the run went on after the refusal");
    QVERIFY2(result.exitCode == 2, result.err.constData());
    // Exactly one line: a refusal that is reported again on a retry, or with extra messages around
    // it, fails here.
    QVERIFY2(errorLines(result.err).size() == 1, result.err.constData());
    QVERIFY2(result.err.contains(reason), result.err.constData());
}

} // namespace

// Runs the logger as a process of its own against a broker started for the test, then compares
// what subscribers received with the file the logger wrote. METER_PLUGIN serves the runs with the
// virtual meter, SCRIPTED_METER those that need known values. login() and tls() are driven by
// tables: a row with an empty reason goes to checkLoggedRun(), any other to checkRefusedRun() with
// the text the error must contain.
class tst_LoggerMqtt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyReadingInOrder();
    void brokerAwayTwoSeconds();
    void lastWillWhenKilled();
    void oldestDroppedBeyondQueue();
    void login_data();
    void login();
    void tls_data();
    void tls();
};

void tst_LoggerMqtt::initTestCase()
{
    // The text is empty when a broker can be run and otherwise tells why not. A skip in
    // initTestCase() skips the remaining test functions as well.
    if (!MqttBroker::unavailable().isEmpty())
        QSKIP(qPrintable(MqttBroker::unavailable()));
}

void tst_LoggerMqtt::everyReadingInOrder()
{
    MqttBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    // The wildcard brings readings and status over one connection. It has to be in place before
    // the logger starts, because the check for "online" as the first status needs to see the whole
    // sequence.
    MqttSubscriber subscriber(broker.port(), "lab/#");
    QVERIFY(subscriber.waitSubscribed(10000));

    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "fast");
    const int count = 3000;
    // QoS 1 is at least once: the broker acknowledges each message, and an unacknowledged one may
    // be sent again.
    const LoggerApp::Result result =
        app.run({"--count", QString::number(count), "--format", "jsonl", "-o", "out.jsonl",
                 "--mqtt", broker.url("lab"), "--mqtt-qos", "1"});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    const QList<QByteArray> written = jsonLines(app.path("out.jsonl"));
    QCOMPARE(written.size(), count);
    QVERIFY(subscriber.waitFor(readingTopic, count, 20000));
    // Without an outage nothing is repeated: the messages are exactly the readings, in order.
    QCOMPARE(subscriber.payloads(readingTopic).size(), count);
    const QString problem = deliveryProblem(subscriber.payloads(readingTopic), written);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A run that ends normally must leave "offline" behind too, not only one that is killed. It
    // may arrive after the logger has exited, hence the wait.
    QVERIFY(subscriber.waitForLast(statusTopic, "offline", 10000));
    QCOMPARE(subscriber.payloads(statusTopic).first(), QByteArray("online"));
}

void tst_LoggerMqtt::brokerAwayTwoSeconds()
{
    MqttBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    // A persistent session: what the logger sends before this client is back waits for it.
    MqttSubscriber subscriber(broker.port(), readingTopic, "tst_LoggerMqtt-subscriber");
    // The session exists only once the subscription is confirmed; an earlier start of the logger
    // could lose the first readings.
    QVERIFY(subscriber.waitSubscribed(10000));

    // Numbered readings, about one a millisecond, so that a repeat is known as one.
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    const int count = 5000;
    // The script names the virtual meter's device so that the messages arrive on readingTopic,
    // although the values come from the script.
    QStringList script = {"{\"devices\": [\"Virtual meter (simulation)\"]}"};
    for (int i = 1; i <= count; ++i)
        script << QStringLiteral("{\"reading\": {\"value\": %1}}").arg(i);
    app.setScript(script);
    QProcess logger;
    app.start(&logger, {"--count", QString::number(count), "--format", "jsonl", "-o", "out.jsonl",
                        "--mqtt", broker.url("lab")});
    QVERIFY(logger.waitForStarted());
    // A hundred lines in the file show that the run is under way with some 4900 readings to come.
    // At about one a millisecond the two seconds away then fall well inside the run, not before or
    // after it.
    QVERIFY(waitForLines(app.path("out.jsonl"), 100, 20000));
    broker.stop();
    QTest::qWait(2000);
    // The same broker object is started again, so the address given to the logger must still lead
    // to it.
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    QVERIFY(logger.waitForFinished(60000));
    const QByteArray err = logger.readAllStandardError();
    QVERIFY2(logger.exitCode() == 0, err.constData());
    // The outage is told once as it begins and once as it ends, not for every retry.
    QVERIFY2(linesContaining(err, "lost") == 1, err.constData());
    QVERIFY2(linesContaining(err, "reached again") == 1, err.constData());
    // One summary of the readings held back is expected, and no mention of dropped ones: the
    // default queue has to hold what two seconds bring, roughly 2000 readings.
    QVERIFY2(linesContaining(err, "readings waited") == 1, err.constData());
    QVERIFY(!err.contains("dropped"));

    const QList<QByteArray> written = jsonLines(app.path("out.jsonl"));
    QCOMPARE(written.size(), count);
    // The longer wait allows for the subscriber's own reconnect and for the messages the broker
    // kept for it meanwhile.
    QVERIFY(subscriber.waitFor(readingTopic, written.size(), 30000));
    // The sequence numbers alone show that nothing is missing, and drop the repeats.
    const QString problem = deliveryProblem(subscriber.payloads(readingTopic), written);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_LoggerMqtt::lastWillWhenKilled()
{
    MqttBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    // Only the status matters here, so the readings are left out of the subscription.
    MqttSubscriber subscriber(broker.port(), statusTopic);
    QVERIFY(subscriber.waitSubscribed(10000));

    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "1");
    QProcess logger;
    // Without --count the run has no end of its own and lasts until the signal.
    app.start(&logger, {"-o", "out.csv", "--mqtt", broker.url("lab")});
    QVERIFY(logger.waitForStarted());
    // The broker learns the will when the logger connects. A kill before "online" could hit a
    // logger the broker does not know yet, and no "offline" would follow.
    QVERIFY(subscriber.waitForLast(statusTopic, "online", 20000));
    ::kill(pid_t(logger.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the logger has no chance to say goodbye; the "offline" awaited
    // next has to come from the broker.
    QVERIFY(logger.waitForFinished(10000));
    QVERIFY(subscriber.waitForLast(statusTopic, "offline", 10000));
    // Retained: a subscriber that comes afterwards learns it too.
    MqttSubscriber later(broker.port(), statusTopic);
    QVERIFY(later.waitFor(statusTopic, 1, 10000));
    QCOMPARE(later.messages().first().payload, QByteArray("offline"));
    // The flag is set on a stored message handed to a new subscription, while a live one arrives
    // without it. It tells the two ways of receiving "offline" apart.
    QVERIFY(later.messages().first().retained);
}

void tst_LoggerMqtt::oldestDroppedBeyondQueue()
{
    MqttBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    // This script names no device, so the topic carries the scripted meter's own name and not the
    // virtual meter's.
    const QByteArray topic = "lab/scripted-meter/reading";
    {
        // Connects once under a fixed client id and leaves again at the end of the block. The
        // broker then remembers the subscription and collects messages for that id, even those
        // that arrive before the client is back.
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
    // The logger starts with no broker to connect to. It has to keep logging to the file all the
    // same, or the wait for 300 lines below runs out.
    app.start(&logger, {"--count", "300", "--format", "jsonl", "-o", "out.jsonl", "--mqtt",
                        broker.url("lab"), "--mqtt-queue", "50", "--quiet"});
    QVERIFY(logger.waitForStarted());
    // All 300 readings must be taken before the broker returns. Started earlier, it would receive
    // some of the old ones and the count of dropped readings would no longer be 250.
    QVERIFY(waitForLines(app.path("out.jsonl"), 300, 20000));
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    // The same client id takes up the session opened above, so it does not matter whether the
    // logger or this client reaches the broker first.
    MqttSubscriber subscriber(broker.port(), topic, "tst_LoggerMqtt-queue");
    QVERIFY(logger.waitForFinished(60000));
    const QByteArray err = logger.readAllStandardError();
    QVERIFY2(logger.exitCode() == 0, err.constData());
    // 300 readings less the 50 that fit in the queue. The loss is reported even with --quiet.
    QVERIFY2(err.contains("250 oldest readings dropped"), err.constData());
    const QList<QByteArray> written = jsonLines(app.path("out.jsonl"));
    QVERIFY(subscriber.waitFor(topic, 50, 20000));
    QList<QByteArray> kept;
    // deliveryProblem() does not fit here, since it wants numbers from 1. Repeats are dropped
    // while the payloads still hold their sequence numbers, and only then are the added members
    // removed.
    for (const QByteArray &payload : withoutRepeats(subscriber.payloads(topic)))
        kept.append(QJsonDocument(readingMembers(payload)).toJson(QJsonDocument::Compact));
    QList<QByteArray> expected;
    // mid(250) skips the readings 1 to 250 and leaves 251 to 300. Both sides are written out by
    // the same compact formatter, so equal objects give equal bytes.
    for (const QByteArray &line : written.mid(250))
        expected.append(QJsonDocument(readingMembers(line)).toJson(QJsonDocument::Compact));
    QCOMPARE(kept, expected);
    // The dropped ones leave a gap in the numbers: the kept ones are 251 to 300.
    QCOMPARE(QJsonDocument::fromJson(withoutRepeats(subscriber.payloads(topic)).first())
                 .object()
                 .value("seq")
                 .toInt(),
             251);
}

void tst_LoggerMqtt::login_data()
{
    // The broker knows one user throughout; the rows vary only what the logger presents and by
    // which way.
    QTest::addColumn<QString>("user");        // in the address when it holds an @
    QTest::addColumn<QString>("password");    // empty: none
    QTest::addColumn<bool>("passwordInFile"); // or in the environment
    QTest::addColumn<QByteArray>("reason");   // empty: every reading arrives
    QTest::newRow("right, environment") << "alice"
                                        << "s3cret pass" << false << QByteArray();
    QTest::newRow("right, file") << "alice"
                                 << "s3cret pass" << true << QByteArray();
    // The trailing @ is the mark for login() to put the name into the address instead of
    // --mqtt-user.
    QTest::newRow("user in the address") << "alice@"
                                         << "s3cret pass" << false << QByteArray();
    QTest::newRow("wrong password")
        << "alice"
        << "guess" << true << QByteArray("refused the login as 'alice': not authorised");
    // The password is right and only the name is wrong, yet the wording must match that of a wrong
    // password.
    QTest::newRow("unknown user") << "mallory"
                                  << "s3cret pass" << false
                                  << QByteArray("refused the login as 'mallory': not authorised");
    QTest::newRow("no login") << ""
                              << "" << false
                              << QByteArray("refused the connection without a login: not "
                                            "authorised");
}

void tst_LoggerMqtt::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, passwordInFile);
    QFETCH(QByteArray, reason);
    MqttBroker::Options options;
    options.user = QStringLiteral("alice");
    options.password = QStringLiteral("s3cret pass");
    MqttBroker broker(options);
    QVERIFY2(broker.start(), qPrintable(broker.error()));

    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    QString url = broker.url("lab");
    QStringList arguments;
    if (user.endsWith('@'))
        url.replace("://", "://" + user);
    else if (!user.isEmpty())
        arguments << "--mqtt-user" << user;
    arguments << "--mqtt" << url;
    // Cleared before the row's own choice is applied, so that a password set where the tests run
    // cannot stand in for a missing or wrong one.
    app.environment().remove("DV215340_MQTT_PASSWORD");
    if (passwordInFile) {
        QFile file(app.path("password"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The line end is there as in a file written with an editor. The "right, file" row passes
        // only if the logger does not take it for part of the password.
        file.write(password.toUtf8() + '\n');
        file.close();
        arguments << "--mqtt-password-file" << file.fileName();
    } else if (!password.isEmpty()) {
        app.environment().insert("DV215340_MQTT_PASSWORD", password);
    }
    if (reason.isEmpty())
        checkLoggedRun(broker, &app, arguments);
    else
        checkRefusedRun(&app, arguments, reason);
}

void tst_LoggerMqtt::tls_data()
{
    QTest::addColumn<QString>("caFile"); // in the broker's folder; empty: the system's
    QTest::addColumn<bool>("systemTrustsCa");
    QTest::addColumn<bool>("requireCertificate");
    QTest::addColumn<bool>("giveCertificate");
    QTest::addColumn<QByteArray>("reason"); // empty: every reading arrives
    QTest::newRow("own CA") << "ca.pem" << false << false << false << QByteArray();
    // OpenSSL's SSL_CERT_FILE stands for a system store that holds the test's CA.
    QTest::newRow("system store") << "" << true << false << false << QByteArray();
    QTest::newRow("client certificate") << "ca.pem" << false << true << true << QByteArray();
    // A CA file that is valid but did not sign the broker's certificate: the logger must give up
    // on the mismatch and not go on unverified.
    QTest::newRow("wrong CA") << "other-ca.pem" << false << false << false
                              << QByteArray("certificate verify failed");
    QTest::newRow("system store without the CA")
        << "" << false << false << false << QByteArray("certificate verify failed");
    // Here it is the broker that turns the logger away. The expected text is just the word common
    // to such messages, not a full sentence.
    QTest::newRow("no client certificate")
        << "ca.pem" << false << true << false << QByteArray("certificate");
}

void tst_LoggerMqtt::tls()
{
    QFETCH(QString, caFile);
    QFETCH(bool, systemTrustsCa);
    QFETCH(bool, requireCertificate);
    QFETCH(bool, giveCertificate);
    QFETCH(QByteArray, reason);
    MqttBroker::Options options;
    options.tls = true;
    options.requireCertificate = requireCertificate;
    MqttBroker broker(options);
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    // Guards the test itself: with a plain mqtt address the rows that should succeed would pass
    // without any TLS.
    QVERIFY(broker.url("lab").startsWith("mqtts://"));

    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    // OpenSSL reads both variables to find its default store. Left over from the surroundings,
    // they could add or hide a CA and turn the system store rows around.
    app.environment().remove("SSL_CERT_FILE");
    app.environment().remove("SSL_CERT_DIR");
    if (systemTrustsCa)
        app.environment().insert("SSL_CERT_FILE", broker.file("ca.pem"));
    QStringList arguments = {"--mqtt", broker.url("lab")};
    // Without the option the logger has to fall back on the system's store, which is what the rows
    // with an empty caFile are about.
    if (!caFile.isEmpty())
        arguments << "--mqtt-cafile" << broker.file(caFile);
    // The certificate and its private key go together; one without the other cannot identify a
    // client.
    if (giveCertificate)
        arguments << "--mqtt-cert" << broker.file("client.pem") << "--mqtt-key"
                  << broker.file("client.key");
    if (reason.isEmpty())
        checkLoggedRun(broker, &app, arguments);
    else
        checkRefusedRun(&app, arguments, reason);
}

// Needs no display: the guiless main creates a QCoreApplication, which is enough for processes,
// timers and sockets.
QTEST_GUILESS_MAIN(tst_LoggerMqtt)
#include "tst_LoggerMqtt.moc"
