// SPDX-License-Identifier: GPL-3.0-or-later
// The collector's parts: the bounded queue that sinks share, repeats and gaps of numbered
// readings, and the broker's messages read back.
#include "LoggerOptions.h"
#include "Reading.h"
#include "ReadingFormat.h"
#include "ReadingMessage.h"
#include "ReadingQueue.h"
#include "RunInfo.h"
#include "RunSequences.h"

#include <QtTest>
#include <cmath>

namespace {

// The queue's contents as one text: "1 2 3".
QString contents(const ReadingQueue &queue)
{
    QStringList items;
    for (qint64 i = 0; i < queue.size(); ++i)
        items << QString::fromLatin1(queue.at(i).data);
    return items.join(QLatin1Char(' '));
}

Reading sampleReading()
{
    Reading reading;
    reading.msecsSinceEpoch = 1797000000123;
    reading.utcOffsetSeconds = 3600;
    reading.function = QStringLiteral("DC V");
    reading.range = QStringLiteral("6V");
    reading.value = 0.00512;
    reading.baseUnit = QStringLiteral("V");
    reading.valueText = QStringLiteral("5.12");
    reading.unit = QStringLiteral("mV");
    reading.hold = true;
    reading.lowBattery = true;
    reading.coupling = QStringLiteral("DC");
    reading.bottomFlag = QStringLiteral("tab\there \"quoted\" \\ 中文");
    return reading;
}

// A message exactly as the logger publishes one.
QByteArray published(const Reading &reading, const RunInfo &run, qint64 seq)
{
    QByteArray members = ReadingFormat::runMembers(run);
    ReadingFormat::appendJsonMember(&members, "seq", seq);
    QByteArray payload;
    ReadingFormat::appendJson(&payload, reading, members);
    return payload;
}

} // namespace

class tst_Collector : public QObject
{
    Q_OBJECT

private slots:
    void queueBounds_data();
    void queueBounds();
    void queueStoredBatchWithDrops();
    void sequences_data();
    void sequences();
    void messageRoundTrip();
    void messageRefused_data();
    void messageRefused();
    void options_data();
    void options();
};

void tst_Collector::queueBounds_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("inFlight");
    QTest::addColumn<int>("pushes");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<qint64>("dropped");

    QTest::newRow("room") << 5 << 0 << 3 << "1 2 3" << qint64(0);
    QTest::newRow("full: oldest go") << 3 << 0 << 5 << "3 4 5" << qint64(2);
    QTest::newRow("in flight count") << 3 << 1 << 4 << "3 4" << qint64(2);
    // Nothing waits that could make room: the newest is the one dropped.
    QTest::newRow("all in flight") << 2 << 2 << 3 << "" << qint64(3);
    QTest::newRow("limit 0 is 1") << 0 << 0 << 2 << "2" << qint64(1);
}

void tst_Collector::queueBounds()
{
    QFETCH(int, limit);
    QFETCH(int, inFlight);
    QFETCH(int, pushes);
    QFETCH(QString, kept);
    QFETCH(qint64, dropped);
    ReadingQueue queue(limit);
    for (int i = 1; i <= pushes; ++i)
        queue.push(QByteArray::number(i), inFlight);
    QCOMPARE(contents(queue), kept);
    QCOMPARE(queue.dropped(), dropped);
    const QString report = queue.takeDropReport(QStringLiteral("PostgreSQL"));
    QCOMPARE(report.isEmpty(), dropped == 0);
    if (dropped > 0)
        QCOMPARE(report, QStringLiteral("PostgreSQL queue full: %1 oldest readings dropped so far")
                             .arg(dropped));
    // Told once, until more are dropped.
    QVERIFY(queue.takeDropReport(QStringLiteral("PostgreSQL")).isEmpty());
}

void tst_Collector::queueStoredBatchWithDrops()
{
    // A batch of 1..4 is being stored when 5 and 6 push 1 and 2 out; once it is stored, what
    // is left is what came after it.
    ReadingQueue queue(4);
    for (int i = 1; i <= 4; ++i)
        queue.push(QByteArray::number(i));
    const qint64 lastOfBatch = queue.at(3).serial;
    queue.push("5");
    queue.push("6");
    queue.popThrough(lastOfBatch);
    QCOMPARE(contents(queue), QStringLiteral("5 6"));
    queue.popThrough(lastOfBatch);
    QCOMPARE(contents(queue), QStringLiteral("5 6"));
}

void tst_Collector::sequences_data()
{
    // Each step: run letter, seq; expected: N new, R repeat, with "first-last" for a gap.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<qint64>("missing");

    QTest::newRow("in order") << "a1 a2 a3"
                              << "N N N" << qint64(0);
    QTest::newRow("QoS 1 repeats") << "a1 a2 a2 a1 a3 a3"
                                   << "N N R R N R" << qint64(0);
    QTest::newRow("gap told once") << "a1 a5 a6 a9"
                                   << "N N5:2-4 N N9:7-8" << qint64(5);
    QTest::newRow("late reading fills its gap") << "a1 a5 a3 a3 a2 a4 a4"
                                                << "N N5:2-4 N R N N R" << qint64(0);
    QTest::newRow("runs apart") << "a1 b1 a2 b3 b2"
                                << "N N N N3:2-2 N" << qint64(0);
    // Readings before the first one heard were published before this program listened.
    QTest::newRow("joined late") << "a4000 a4001"
                                 << "N N" << qint64(0);
}

void tst_Collector::sequences()
{
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    QFETCH(qint64, missing);
    RunSequences sequences;
    QStringList got;
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        RunSequences::Gap gap;
        const qint64 seq = step.mid(1).toLongLong();
        const bool fresh = sequences.take(step.left(1).toLatin1(), seq, &gap);
        QString verdict = fresh ? QStringLiteral("N") : QStringLiteral("R");
        if (gap.first > 0)
            verdict += QStringLiteral("%1:%2-%3").arg(seq).arg(gap.first).arg(gap.last);
        got << verdict;
    }
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
    QCOMPARE(sequences.missing(), missing);
}

void tst_Collector::messageRoundTrip()
{
    const RunInfo run =
        RunInfo::begin("dv215340-log", "1.0", "DV215340", "Virtual meter (simulation)", true);
    Reading reading = sampleReading();
    ReadingMessage message;
    QVERIFY(message.parse(published(reading, run, 42)));
    QCOMPARE(message.seq, qint64(42));
    QCOMPARE(message.run.id, run.id);
    QCOMPARE(message.run.device, run.device);
    QVERIFY(message.run.simulated);
    const Reading &back = message.reading;
    QCOMPARE(back.msecsSinceEpoch, reading.msecsSinceEpoch);
    QCOMPARE(back.utcOffsetSeconds, reading.utcOffsetSeconds);
    QCOMPARE(back.value, reading.value);
    QCOMPARE(back.valueText, reading.valueText);
    QCOMPARE(back.bottomFlag, reading.bottomFlag);
    QCOMPARE(back.hold, true);
    QCOMPARE(back.lowBattery, true);
    QCOMPARE(back.relative, false);

    // Members added by a newer publisher are left aside; those that name the run are used.
    QByteArray newer = published(reading, run, 43);
    newer.chop(1);
    newer += ",\"segments\":[1,2,3],\"lcd\":{\"flags\":\"AUTO\",\"seq\":1,\"time\":[{\"seq\":2}]},"
             "\"model\":\"DV215340B\","
             "\"simulated\":false,\"started\":\"2026-12-17T22:05:01.123+01:00\"}";
    QVERIFY(message.parse(newer));
    QCOMPARE(message.seq, qint64(43));
    QCOMPARE(message.run.model, QStringLiteral("DV215340B"));
    QVERIFY(!message.run.simulated);
    QCOMPARE(message.run.startedUtcOffsetSeconds, 3600);

    // A reading without a number: the overload the meter shows as "OL", stored without one.
    reading.value = std::nan("");
    reading.overload = true;
    reading.valueText = QStringLiteral("OL");
    QVERIFY(message.parse(published(reading, run, 44)));
    // Read back as the files' readers take it: past the range's end.
    QVERIFY(std::isinf(message.reading.value));
    QVERIFY(message.reading.overload);
}

void tst_Collector::messageRefused_data()
{
    QTest::addColumn<QByteArray>("payload");
    const RunInfo run = RunInfo::begin("dv215340-log", "1.0", "DV215340", "bench", false);
    const QByteArray good = published(sampleReading(), run, 7);
    auto without = [&](const QByteArray &member) {
        QByteArray payload = good;
        const int at = payload.indexOf(",\"" + member + "\":");
        const int end = payload.indexOf(',', at + 1);
        return payload.remove(at, (end < 0 ? payload.size() - 1 : end) - at);
    };
    QTest::newRow("not JSON") << QByteArray("online");
    QTest::newRow("array") << QByteArray("[1,2]");
    // Left to Qt's reader, the first would leak.
    QTest::newRow("member named twice")
        << QByteArray(good).replace("\"seq\":7", "\"seq\":{\"a\":[1]},\"seq\":7");
    QTest::newRow("named twice, once escaped")
        << QByteArray(good).replace("\"seq\":7", "\"s\\u0065q\":[[1]],\"seq\":7");
    QTest::newRow("named twice inside")
        << QByteArray(good).replace("\"seq\":7", "\"seq\":7,\"lcd\":{\"x\":{},\"y\":1,\"x\":2}");
    QTest::newRow("repeated member") << QByteArray("{\"\":{\"\":1},\"\":\"\"}");
    QTest::newRow("no seq") << without("seq");
    QTest::newRow("no run") << without("run_id");
    QTest::newRow("no device") << without("device");
    QTest::newRow("bad time") << QByteArray(good).replace("\"time\":\"", "\"time\":\"x");
    QTest::newRow("seq 0") << QByteArray(good).replace("\"seq\":7", "\"seq\":0");
    QTest::newRow("seq fraction") << QByteArray(good).replace("\"seq\":7", "\"seq\":7.5");
    QTest::newRow("seq text") << QByteArray(good).replace("\"seq\":7", "\"seq\":\"7\"");
    QTest::newRow("seq huge") << QByteArray(good).replace("\"seq\":7", "\"seq\":1e300");
    QTest::newRow("run id not a UUID")
        << QByteArray(good).replace(run.id, "x'); DROP TABLE readings; --");
    QTest::newRow("flag not a flag")
        << QByteArray(good).replace("\"relative\":false", "\"relative\":\"maybe\"");
}

void tst_Collector::messageRefused()
{
    QFETCH(QByteArray, payload);
    ReadingMessage message;
    QVERIFY2(!message.parse(payload), payload.constData());
}

void tst_Collector::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("refusal"); // empty: accepted

    const QString broker = QStringLiteral("mqtts://collector@broker.lab/lab/#");
    const QString database = QStringLiteral("postgresql://collector@db.lab/lab");
    QTest::newRow("collector") << QStringList{"--from-mqtt", broker, "--postgres", database} << "";
    QTest::newRow("collector into SQLite")
        << QStringList{"--from-mqtt", "mqtt://broker.lab/lab", "--sqlite", "lab.db"} << "";
    QTest::newRow("broker options apply")
        << QStringList{"--from-mqtt", broker, "--postgres", database, "--mqtt-cafile", "ca.pem"}
        << "";
    QTest::newRow("nowhere to store")
        << QStringList{"--from-mqtt", broker} << "needs --postgres or --sqlite";
    QTest::newRow("text output") << QStringList{"--from-mqtt", broker, "--postgres",
                                                database,      "-o",   "out.csv"}
                                 << "--output does not go with --from-mqtt";
    QTest::newRow("meter option") << QStringList{"--from-mqtt", broker, "--postgres", database,
                                                 "--simulate"}
                                  << "--simulate does not go with --from-mqtt";
    QTest::newRow("publishing again")
        << QStringList{"--from-mqtt", broker,   "--postgres",
                       database,      "--mqtt", "mqtt://broker.lab/lab"}
        << "publish the collected readings again";
    QTest::newRow("wildcard inside")
        << QStringList{"--from-mqtt", "mqtt://broker.lab/lab/+/x/#", "--postgres", database}
        << "bad broker address";
    QTest::newRow("password in the database address")
        << QStringList{"--postgres", "postgresql://lab:secret@db.lab/lab"} << "process list";
    QTest::newRow("password in key=value form")
        << QStringList{"--postgres", "host=db.lab dbname=lab password=secret"} << "process list";
    QTest::newRow("bad database address")
        << QStringList{"--postgres", "postgresql://lab:secret@[oops"} << "bad PostgreSQL address";
    QTest::newRow("bad parameter") << QStringList{"--postgres", "postgresql://lab:secret@db/x?a=b"}
                                   << "bad PostgreSQL address";
    QTest::newRow("empty database address")
        << QStringList{"--postgres", ""} << "empty PostgreSQL address";
    QTest::newRow("queue of none") << QStringList{"--postgres", database, "--postgres-queue", "0"}
                                   << "bad PostgreSQL queue size";
    QTest::newRow("two databases")
        << QStringList{"--postgres", database, "--postgres", database} << "given more than once";
}

void tst_Collector::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, refusal);
    LoggerOptions options;
    QString error;
    QString help;
    const LoggerOptions::Result result =
        LoggerOptions::parse(QStringList{"dv215340-log"} + arguments, &options, &error, &help);
    if (refusal.isEmpty()) {
        QVERIFY2(result == LoggerOptions::Run, qPrintable(error));
        QVERIFY(options.fromMqtt || !options.postgres.isEmpty());
        return;
    }
    QCOMPARE(result, LoggerOptions::Invalid);
    QVERIFY2(error.contains(refusal), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("secret")), qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_Collector)
#include "tst_Collector.moc"
