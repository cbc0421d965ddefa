// SPDX-License-Identifier: GPL-3.0-or-later
// The logger's parts: option values, the time stamp, running statistics.
#include "FullFileSystem.h"
#include "OptionValues.h"
#include "Reading.h"
#include "ReadingFormat.h"
#include "ReadingStats.h"
#include "TextFileSink.h"

#include <QtTest>
#include <cmath>

class tst_LoggerParts : public QObject
{
    Q_OBJECT

private slots:
    void duration_data();
    void duration();
    void alarm_data();
    void alarm();
    void mqttUrl_data();
    void mqttUrl();
    void isoTime_data();
    void isoTime();
    void statistics();
    void fullDiskLeavesWholeLines_data();
    void fullDiskLeavesWholeLines();
};

void tst_LoggerParts::duration_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("milliseconds"); // -1: rejected
    QTest::newRow("seconds") << "90s" << qint64(90000);
    QTest::newRow("minutes") << "30m" << qint64(1800000);
    QTest::newRow("hours") << "12h" << qint64(43200000);
    QTest::newRow("days") << "2d" << qint64(172800000);
    QTest::newRow("largest days") << "106751991167d" << qint64(106751991167) * 86400000;
    QTest::newRow("overflow") << "106751991168d" << qint64(-1);
    QTest::newRow("no unit") << "90" << qint64(-1);
    QTest::newRow("zero") << "0m" << qint64(-1);
    QTest::newRow("sign") << "+5s" << qint64(-1);
    QTest::newRow("fraction") << "1.5h" << qint64(-1);
    QTest::newRow("capital unit") << "5S" << qint64(-1);
    QTest::newRow("blank") << " 5s" << qint64(-1);
    QTest::newRow("unit only") << "s" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void tst_LoggerParts::duration()
{
    QFETCH(QString, text);
    QFETCH(qint64, milliseconds);
    qint64 parsed = -1;
    QString reason;
    QCOMPARE(OptionValues::parseDuration(text, &parsed, &reason), milliseconds >= 0);
    QCOMPARE(parsed, milliseconds);
    QCOMPARE(reason.isEmpty(), milliseconds >= 0);
}

void tst_LoggerParts::alarm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("above");
    QTest::addColumn<double>("threshold");
    QTest::newRow("above") << "above 5.1" << true << true << 5.1;
    QTest::newRow("below negative") << "below -0.25" << true << false << -0.25;
    QTest::newRow("spaces and case") << "  Below\t1e-3 " << true << false << 0.001;
    QTest::newRow("no number") << "above" << false << false << 0.0;
    QTest::newRow("not finite") << "above inf" << false << false << 0.0;
    QTest::newRow("two numbers") << "above 1 2" << false << false << 0.0;
    QTest::newRow("comparison sign") << "> 5" << false << false << 0.0;
    QTest::newRow("decimal comma") << "above 5,1" << false << false << 0.0;
}

void tst_LoggerParts::alarm()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, above);
    QFETCH(double, threshold);
    Alarm alarm;
    QString reason;
    QCOMPARE(OptionValues::parseAlarm(text, &alarm, &reason), valid);
    if (valid) {
        QCOMPARE(alarm.direction, above ? Alarm::Above : Alarm::Below);
        QCOMPARE(alarm.threshold, threshold);
    }
}

void tst_LoggerParts::mqttUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host"); // empty: rejected
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("default port") << "mqtt://broker.lab/bench"
                                  << "broker.lab" << 1883 << "bench";
    QTest::newRow("port and levels") << "mqtt://127.0.0.1:1884/lab/a/"
                                     << "127.0.0.1" << 1884 << "lab/a";
    QTest::newRow("ipv6") << "mqtt://[::1]:2000/x"
                          << "::1" << 2000 << "x";
    QTest::newRow("no prefix") << "mqtt://host"
                               << "" << 0 << "";
    QTest::newRow("empty prefix") << "mqtt://host/"
                                  << "" << 0 << "";
    QTest::newRow("port zero") << "mqtt://host:0/x"
                               << "" << 0 << "";
    QTest::newRow("port too big") << "mqtt://host:65536/x"
                                  << "" << 0 << "";
    QTest::newRow("wildcard") << "mqtt://host/a/+/b"
                              << "" << 0 << "";
    QTest::newRow("empty user") << "mqtt://@host/x"
                                << "" << 0 << "";
    QTest::newRow("other scheme") << "http://host/x"
                                  << "" << 0 << "";
}

void tst_LoggerParts::mqttUrl()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, prefix);
    MqttUrl url;
    QString reason;
    QCOMPARE(OptionValues::parseMqttUrl(text, &url, &reason), !host.isEmpty());
    if (!host.isEmpty()) {
        QCOMPARE(url.host, host);
        QCOMPARE(url.port, port);
        QCOMPARE(url.prefix, prefix);
    }
}

void tst_LoggerParts::isoTime_data()
{
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<int>("offset");
    QTest::newRow("epoch") << qint64(0) << 0;
    QTest::newRow("leap day, east") << qint64(1709164800999) << 19800;
    QTest::newRow("new year, west") << qint64(1704067199500) << -36000;
    QTest::newRow("before 1970") << qint64(-1234567890123) << 3600;
    QTest::newRow("year 9999") << qint64(253402300799999) << 0;
}

void tst_LoggerParts::isoTime()
{
    QFETCH(qint64, msecs);
    QFETCH(int, offset);
    QByteArray text;
    ReadingFormat::appendIsoTime(&text, msecs, offset);
    const QDateTime expected = QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset);
    QString qtText = expected.toString(Qt::ISODateWithMs);
    if (qtText.endsWith('Z'))
        qtText = qtText.chopped(1) + "+00:00";
    QCOMPARE(QString::fromLatin1(text), qtText);
}

void tst_LoggerParts::statistics()
{
    // Large offset, small spread: a naive sum of squares loses every digit here.
    ReadingStats stats;
    Reading reading;
    reading.function = "DC V";
    reading.unit = "V";
    const double values[] = {1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16};
    for (int i = 0; i < 4; ++i) {
        reading.value = values[i];
        reading.msecsSinceEpoch = 1000 * i;
        stats.add(reading);
    }
    reading.value = std::numeric_limits<double>::infinity();
    stats.add(reading);
    Reading other = reading;
    other.function = "Ω";
    other.unit = "kΩ";
    other.value = 4.7;
    stats.add(other);

    QCOMPARE(stats.series().size(), 2);
    const ReadingStats::Series &volts = stats.series().first();
    QCOMPARE(volts.count, qint64(4));
    QCOMPARE(volts.mean, 1e9 + 10);
    QCOMPARE(volts.standardDeviation(), std::sqrt(30.0));
    QCOMPARE(volts.minimum, 1e9 + 4);
    QCOMPARE(volts.maximum, 1e9 + 16);
    QCOMPARE(volts.lastMs, qint64(3000));
    QCOMPARE(stats.series().last().standardDeviation(), 0.0);
    QCOMPARE(stats.table().count('\n'), 3);
}

void tst_LoggerParts::fullDiskLeavesWholeLines_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("CSV") << int(TextFileSink::Csv);
    QTest::newRow("JSON Lines") << int(TextFileSink::JsonLines);
}

void tst_LoggerParts::fullDiskLeavesWholeLines()
{
    QFETCH(int, format);
    FullFileSystem disk(64);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.reason()));
    const QString fileName = disk.filePath(QStringLiteral("log.txt"));
    TextFileSink sink{TextFileSink::Format(format)};
    QVERIFY(sink.open(fileName));
    Reading reading;
    reading.function = QStringLiteral("DC V");
    reading.valueText = QStringLiteral("5.004");
    reading.value = 5.004;
    // The first line takes the file's first block; the line that reaches past it is cut short.
    QVERIFY(sink.write(reading));
    QVERIFY(disk.fill());
    int written = 1;
    while (sink.write(reading))
        QVERIFY(++written < 1000);
    QVERIFY(written > 1);
    QVERIFY(sink.finish());

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.endsWith('\n'));
    QCOMPARE(bytes.count('\n'), written + (format == TextFileSink::Csv ? 1 : 0));
}

QTEST_GUILESS_MAIN(tst_LoggerParts)
#include "tst_LoggerParts.moc"
