// SPDX-License-Identifier: GPL-3.0-or-later
// The logger's parts: option values, the time stamp, running statistics, commands shown.
#include "CommandCheck.h"
#include "FullFileSystem.h"
#include "LocalClock.h"
#include "MeterCommand.h"
#include "OptionValues.h"
#include "Reading.h"
#include "ReadingFormat.h"
#include "ReadingStats.h"
#include "SiUnit.h"
#include "TextFileSink.h"

#include <QtTest>
#include <cmath>
#include <ctime>

// Calls the logger's building blocks directly, without starting a logger or needing a meter. Most
// tests come in pairs: the function ending in _data fills a table and its partner runs once for
// each row, fetching the columns by name. Tables with input to refuse mark it in the expected
// value, such as -1 or an empty host, or in a bool column. Two tests reach outside the process's
// own data: the full disk test needs a small file system and is skipped without one, and the clock
// test changes TZ for the whole process and puts it back at its end.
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
    void quantity_data();
    void quantity();
    void prefixedText_data();
    void prefixedText();
    void alarmUnits_data();
    void alarmUnits();
    void rotation_data();
    void rotation();
    void localOffsetOncePerMinute();
    void commandShown_data();
    void commandShown();
};

void tst_LoggerParts::duration_data()
{
    QTest::addColumn<QString>("text");
    // One column serves for both outcomes, because a valid duration is above zero.
    QTest::addColumn<qint64>("milliseconds"); // -1: rejected
    QTest::newRow("seconds") << "90s" << qint64(90000);
    QTest::newRow("minutes") << "30m" << qint64(1800000);
    QTest::newRow("hours") << "12h" << qint64(43200000);
    QTest::newRow("days") << "2d" << qint64(172800000);
    // The limit of qint64 in milliseconds: 106751991167 days are 9223372036828800000 ms, about 26
    // million below the maximum. One more day adds 86400000 and no longer fits, as the next row
    // shows. The cast makes the product here 64 bits wide.
    QTest::newRow("largest days") << "106751991167d" << qint64(106751991167) * 86400000;
    QTest::newRow("overflow") << "106751991168d" << qint64(-1);
    QTest::newRow("no unit") << "90" << qint64(-1);
    // Zero is refused like a malformed text, so a caller never receives a duration of no length.
    QTest::newRow("zero") << "0m" << qint64(-1);
    QTest::newRow("sign") << "+5s" << qint64(-1);
    QTest::newRow("fraction") << "1.5h" << qint64(-1);
    QTest::newRow("capital unit") << "5S" << qint64(-1);
    // Blanks are not trimmed here, unlike in an alarm's text.
    QTest::newRow("blank") << " 5s" << qint64(-1);
    QTest::newRow("unit only") << "s" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void tst_LoggerParts::duration()
{
    QFETCH(QString, text);
    QFETCH(qint64, milliseconds);
    // Starts at the value that marks a rejected row, so the same comparison also shows that a
    // failed parse leaves the output alone.
    qint64 parsed = -1;
    QString reason;
    QCOMPARE(OptionValues::parseDuration(text, &parsed, &reason), milliseconds >= 0);
    QCOMPARE(parsed, milliseconds);
    // A reason is given exactly when the text is refused: never with a success, never missing on a
    // failure.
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
    // Leading and trailing blanks, a tab as separator and any case of the word are accepted.
    QTest::newRow("spaces and case") << "  Below\t1e-3 " << true << false << 0.001;
    QTest::newRow("no number") << "above" << false << false << 0.0;
    // Qt's number conversion accepts "inf", so the parser has to refuse it by a check of its own;
    // no reading could rise above it.
    QTest::newRow("not finite") << "above inf" << false << false << 0.0;
    QTest::newRow("two numbers") << "above 1 2" << false << false << 0.0;
    QTest::newRow("comparison sign") << "> 5" << false << false << 0.0;
    // The decimal sign is the point, whatever the locale of the machine.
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
    // The threshold column of a rejected row is only a filler, so nothing but the return value is
    // compared for it.
    if (valid) {
        QCOMPARE(alarm.direction, above ? Alarm::Above : Alarm::Below);
        QCOMPARE(alarm.threshold, threshold);
    }
}

void tst_LoggerParts::mqttUrl_data()
{
    QTest::addColumn<QString>("text");
    // An accepted address has a host, so an empty one can stand for the rejection; port and prefix
    // are then fillers.
    QTest::addColumn<QString>("host"); // empty: rejected
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("prefix");
    // 1883 is the registered port for plain MQTT and is filled in when the address names none.
    QTest::newRow("default port") << "mqtt://broker.lab/bench"
                                  << "broker.lab" << 1883 << "bench";
    // The slash at the end is dropped. Kept, it would give an empty level once a topic is appended
    // to the prefix.
    QTest::newRow("port and levels") << "mqtt://127.0.0.1:1884/lab/a/"
                                     << "127.0.0.1" << 1884 << "lab/a";
    // The brackets only separate the address from the port and are not part of the host.
    QTest::newRow("ipv6") << "mqtt://[::1]:2000/x"
                          << "::1" << 2000 << "x";
    // A prefix is required: neither a bare host nor a lone slash after it will do.
    QTest::newRow("no prefix") << "mqtt://host"
                               << "" << 0 << "";
    QTest::newRow("empty prefix") << "mqtt://host/"
                                  << "" << 0 << "";
    QTest::newRow("port zero") << "mqtt://host:0/x"
                               << "" << 0 << "";
    // One above 65535, the largest port number.
    QTest::newRow("port too big") << "mqtt://host:65536/x"
                                  << "" << 0 << "";
    // + and # are wildcards for subscriptions and must not occur in a topic that is published to.
    QTest::newRow("wildcard") << "mqtt://host/a/+/b"
                              << "" << 0 << "";
    // An @ announces a user name, so nothing before it is an error and not the same as no user.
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
    // 2024-02-29T00:00:00.999 UTC. At 19800 s, or +05:30, the text must read 05:30:00.999 on the
    // same leap day, with minutes in the offset.
    QTest::newRow("leap day, east") << qint64(1709164800999) << 19800;
    // Half a second before 2024 in UTC. Ten hours to the west it is 13:59:59.500 on 31 December,
    // so the offset's sign must act on the clock time as well as on the suffix.
    QTest::newRow("new year, west") << qint64(1704067199500) << -36000;
    // Negative times have to be rounded down, not towards zero: -1234567890123 ms is second
    // -1234567891 plus 877 ms. A plain remainder would give -123 ms.
    QTest::newRow("before 1970") << qint64(-1234567890123) << 3600;
    // The last millisecond with a year of four digits.
    QTest::newRow("year 9999") << qint64(253402300799999) << 0;
}

void tst_LoggerParts::isoTime()
{
    QFETCH(qint64, msecs);
    QFETCH(int, offset);
    QByteArray text;
    ReadingFormat::appendIsoTime(&text, msecs, offset);
    // Qt's own formatter is the reference, so the table needs no expected texts.
    const QDateTime expected = QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset);
    QString qtText = expected.toString(Qt::ISODateWithMs);
    // Qt writes an offset of zero as Z, the logger as +00:00. Only the reference is rewritten.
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
    // The mean is 1e9 + 10 and the distances from it are -6, -3, 3 and 6. Their squares add up to
    // 90, and 90 / (4 - 1) gives the variance of 30 expected below.
    const double values[] = {1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16};
    for (int i = 0; i < 4; ++i) {
        reading.value = values[i];
        reading.msecsSinceEpoch = 1000 * i;
        stats.add(reading);
    }
    // A value that is not finite, such as an overload, must stay out of the statistics: the count
    // below is still 4, and one infinity would spoil mean and maximum for good.
    reading.value = std::numeric_limits<double>::infinity();
    stats.add(reading);
    // Another function and unit open a series of their own; volts and kilohms are never averaged
    // together.
    Reading other = reading;
    other.function = "Ω";
    other.unit = "kΩ";
    other.value = 4.7;
    stats.add(other);

    QCOMPARE(stats.series().size(), 2);
    const ReadingStats::Series &volts = stats.series().first();
    QCOMPARE(volts.values.count(), qint64(4));
    QCOMPARE(volts.values.mean(), 1e9 + 10);
    // The sample deviation, divided by n - 1. Division by n would give the root of 22.5.
    QCOMPARE(volts.values.standardDeviation(), std::sqrt(30.0));
    QCOMPARE(volts.values.minimum(), 1e9 + 4);
    QCOMPARE(volts.values.maximum(), 1e9 + 16);
    QCOMPARE(volts.lastMs, qint64(3000));
    // A series of one value has n - 1 = 0; the result must be 0 and not the outcome of a division
    // by zero.
    QCOMPARE(stats.series().last().values.standardDeviation(), 0.0);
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
    // The file system may not be available to the user running the tests, so its absence skips the
    // test with the reason and does not fail it.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.reason()));
    const QString fileName = disk.filePath(QStringLiteral("log.txt"));
    // Braces are needed: with parentheses the line would declare a function taking a parameter
    // called format.
    TextFileSink sink{TextFileSink::Format(format)};
    QVERIFY(sink.open(fileName));
    Reading reading;
    reading.function = QStringLiteral("DC V");
    reading.valueText = QStringLiteral("5.004");
    reading.value = 5.004;
    // The first line takes the file's first block; the line that reaches past it is cut short.
    QVERIFY(sink.write(reading));
    // The rest of the space is taken only after the first line has got its block. From here on
    // lines fit into that block until its end, and the next one meets a full disk.
    QVERIFY(disk.fill());
    int written = 1;
    // write() returning false is the expected way out. The bound only keeps the loop from running
    // on if the disk never reports itself full.
    while (sink.write(reading))
        QVERIFY(++written < 1000);
    // At least one line went in after the disk was filled, so the failure came at the end of the
    // block, which is where a line can be cut in two.
    QVERIFY(written > 1);
    // A failed write does not spoil the end: the sink must still close its file properly.
    QVERIFY(sink.finish());

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The part of the last line that did reach the disk must be gone again, or the file would end
    // in the middle of a record.
    QVERIFY(bytes.endsWith('\n'));
    // Lines and successful writes must agree, so neither a reported line is lost nor a refused one
    // left behind. The CSV file has one line more than it has readings.
    QCOMPARE(bytes.count('\n'), written + (format == TextFileSink::Csv ? 1 : 0));
}

void tst_LoggerParts::quantity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("baseUnit");
    QTest::newRow("milliamps") << "100mA" << true << 0.1 << "A";
    QTest::newRow("volts with a space") << "4.5 V" << true << 4.5 << "V";
    QTest::newRow("millivolts") << "-5mV" << true << -0.005 << "V";
    // A prefix may stand alone. The value is scaled and the unit stays empty, which leaves it to
    // the caller what the number refers to.
    QTest::newRow("prefix without unit") << "1.2k" << true << 1200.0 << "";
    // Spellings that are easy to type are accepted, ohm for Ω and u for µ, and come back as the
    // proper symbol.
    QTest::newRow("kilohms typed") << "1.2kohm" << true << 1200.0 << "Ω";
    QTest::newRow("kilohms") << "4.7kΩ" << true << 4700.0 << "Ω";
    QTest::newRow("microfarads typed") << "2.2uF" << true << 2.2e-6 << "F";
    QTest::newRow("microfarads") << "4.7µF" << true << 4.7e-6 << "F";
    QTest::newRow("exponent") << "-3e-3" << true << -0.003 << "";
    QTest::newRow("degrees") << "23.5°C" << true << 23.5 << "°C";
    QTest::newRow("percent") << "50%" << true << 50.0 << "%";
    // The letters after the number are tried as a unit as well as a prefix: s alone is seconds, in
    // ms the m is the prefix.
    QTest::newRow("seconds, not a prefix") << "2s" << true << 2.0 << "s";
    QTest::newRow("milliseconds") << "20ms" << true << 0.02 << "s";
    QTest::newRow("no number") << "mA" << false << 0.0 << "";
    QTest::newRow("empty") << "" << false << 0.0 << "";
    QTest::newRow("unknown unit") << "5 xV" << false << 0.0 << "";
    QTest::newRow("two prefixes") << "5 kkV" << false << 0.0 << "";
    // Percent takes no prefix, here as in SiUnit::format().
    QTest::newRow("prefixed percent") << "5m%" << false << 0.0 << "";
    QTest::newRow("trailing text") << "5 V x" << false << 0.0 << "";
    // 1e308 is a valid double, but a thousand times that is beyond the largest, about 1.8e308. The
    // check has to follow the scaling.
    QTest::newRow("overflow") << "1e308k" << false << 0.0 << "";
    QTest::newRow("not finite") << "inf" << false << 0.0 << "";
}

void tst_LoggerParts::quantity()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    QFETCH(QString, baseUnit);
    // Values that no row expects, so that a failed parse which still writes to its outputs is
    // noticed.
    double parsed = -1.0;
    QString unit = QStringLiteral("untouched");
    QCOMPARE(SiUnit::parseQuantity(text, &parsed, &unit), valid);
    if (valid) {
        // Exactly the double nearest the decimal: one rounding only.
        QCOMPARE(parsed, value);
        QCOMPARE(unit, baseUnit);
    } else {
        QCOMPARE(parsed, -1.0);
        QCOMPARE(unit, QStringLiteral("untouched"));
    }
}

void tst_LoggerParts::prefixedText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("baseUnit");
    QTest::addColumn<QString>("text");
    QTest::newRow("milliamps") << 0.1253 << "A"
                               << "125.3 mA";
    QTest::newRow("kilohms") << 4700.0 << "Ω"
                             << "4.7 kΩ";
    QTest::newRow("microfarads") << 4.7e-6 << "F"
                                 << "4.7 µF";
    QTest::newRow("volts") << 5.012 << "V"
                           << "5.012 V";
    // The prefix is chosen to bring the amount to at least 1 and below 1000: -0.0005 V would be
    // -0.5 mV, so the next smaller one is taken. The sign plays no part in the choice.
    QTest::newRow("negative microvolts") << -0.0005 << "V"
                                         << "-500 µV";
    // Zero has no magnitude to choose a prefix by and is written in the plain unit.
    QTest::newRow("zero") << 0.0 << "V"
                          << "0 V";
    // In millivolts this would round to 1000 mV. The rounding has to come before the final choice
    // of the prefix, so that 1 V is shown.
    QTest::newRow("rounds up to the next prefix") << 0.99999999999 << "V"
                                                  << "1 V";
    QTest::newRow("degrees take no prefix") << 0.5 << "°C"
                                            << "0.5 °C";
    QTest::newRow("percent takes no prefix") << 1500.0 << "%"
                                             << "1500 %";
    // Without a unit there is neither a prefix nor a blank at the end.
    QTest::newRow("no unit") << 0.25 << ""
                             << "0.25";
}

void tst_LoggerParts::prefixedText()
{
    QFETCH(double, value);
    QFETCH(QString, baseUnit);
    QFETCH(QString, text);
    QCOMPARE(SiUnit::format(value, baseUnit), text);
}

void tst_LoggerParts::alarmUnits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<QString>("baseUnit");
    // Thresholds are kept in the base unit, so 100 mA is stored as 0.1 with "A" and can be
    // compared whatever range the meter shows.
    QTest::newRow("milliamps") << "above 100mA" << 0.1 << "A";
    QTest::newRow("volts") << "below 4.5V" << 4.5 << "V";
    QTest::newRow("kilo without unit") << "above 1.2k" << 1200.0 << "";
    QTest::newRow("unit after a space") << "below 470 nF" << 4.7e-7 << "F";
}

void tst_LoggerParts::alarmUnits()
{
    QFETCH(QString, text);
    QFETCH(double, threshold);
    QFETCH(QString, baseUnit);
    Alarm alarm;
    QString reason;
    QVERIFY(OptionValues::parseAlarm(text, &alarm, &reason));
    QCOMPARE(alarm.threshold, threshold);
    QCOMPARE(alarm.baseUnit, baseUnit);
    Quantity amount;
    // The row's unit is used again with a milli prefix: "10mA", "10mV", "10mF", and a bare "10m"
    // where the unit is empty. All of them amount to 0.01.
    QVERIFY(OptionValues::parseHysteresis(QStringLiteral("10m") + baseUnit, &amount, &reason));
    QCOMPARE(amount.value, 0.01);
    QCOMPARE(amount.baseUnit, baseUnit);
    // A hysteresis is a distance, so a negative one is refused although the same text is a valid
    // quantity.
    QVERIFY(!OptionValues::parseHysteresis(QStringLiteral("-1") + baseUnit, &amount, &reason));
    QVERIFY(!reason.isEmpty());
}

void tst_LoggerParts::rotation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("bytes"); // -1: rejected
    QTest::newRow("daily") << "daily" << int(FileRotation::Daily) << qint64(0);
    // Sizes count in steps of 1024: 100M is 100 shifted by 20 bits, or 104857600 bytes.
    QTest::newRow("megabytes") << "100M" << int(FileRotation::Size) << (qint64(100) << 20);
    // The letter may be small, unlike the unit of a duration, which must not be a capital.
    QTest::newRow("kilobytes") << "1k" << int(FileRotation::Size) << qint64(1024);
    QTest::newRow("gigabytes") << "2G" << int(FileRotation::Size) << (qint64(2) << 30);
    QTest::newRow("bytes") << "4096" << int(FileRotation::Size) << qint64(4096);
    // A limit of zero bytes could never hold a line. The 0 in the kind column is a filler in the
    // rejected rows.
    QTest::newRow("zero") << "0" << 0 << qint64(-1);
    QTest::newRow("negative") << "-5M" << 0 << qint64(-1);
    QTest::newRow("terabytes") << "5T" << 0 << qint64(-1);
    QTest::newRow("unit only") << "M" << 0 << qint64(-1);
    QTest::newRow("empty") << "" << 0 << qint64(-1);
    // The digits alone fit into 64 bits, but shifted by 30 bits they come to about 1.07e21, over a
    // hundred times the largest qint64.
    QTest::newRow("overflow") << "999999999999G" << 0 << qint64(-1);
    QTest::newRow("weekly") << "weekly" << 0 << qint64(-1);
}

void tst_LoggerParts::rotation()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(qint64, bytes);
    FileRotation rotation;
    QString reason;
    QCOMPARE(OptionValues::parseRotation(text, &rotation, &reason), bytes >= 0);
    // A rejected text must leave the rotation at None, so a caller that goes on regardless does
    // not start to rotate.
    QCOMPARE(int(rotation.kind), bytes >= 0 ? kind : int(FileRotation::None));
    if (bytes >= 0)
        QCOMPARE(rotation.bytes, bytes);
    QCOMPARE(reason.isEmpty(), bytes >= 0);
}

void tst_LoggerParts::localOffsetOncePerMinute()
{
    // A zone with summer time: the kept offset must follow it across both changes.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library takes up a changed TZ on tzset(), and the refresh then makes LocalClock drop
    // the offset it has kept.
    tzset();
    LocalClock::refresh();
    // Central Europe changes at 01:00 UTC on the last Sunday of March and of October, in 2026 the
    // 29th and the 25th.
    const qint64 spring = QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 autumn = QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    for (qint64 change : {spring, autumn}) {
        // Both changes fall on a full minute. The times lie in the minute but one before, at the
        // last millisecond before the change, at the change itself, at the end of the minute it
        // opens and an hour later, so an offset kept one minute too long shows up.
        for (qint64 at : {change - 60001, change - 1, change, change + 59999, change + 3600000}) {
            const int expected = QDateTime::fromMSecsSinceEpoch(at).offsetFromUtc();
            QCOMPARE(LocalClock::offsetAt(at), expected);
        }
    }
    // Fixed numbers as well, so that the loop above cannot pass merely because both sides ignore
    // the zone: one hour in winter, two in summer.
    QCOMPARE(LocalClock::offsetAt(spring - 1), 3600);
    QCOMPARE(LocalClock::offsetAt(spring), 7200);
    // Another zone counts only after a refresh (SIGHUP in the logger).
    const QDateTime now = LocalClock::now();
    QCOMPARE(now.timeSpec(), Qt::OffsetFromUTC);
    qputenv("TZ", "America/New_York");
    // The same instant is asked for again, so the answer must still be Berlin's although TZ has
    // changed.
    QCOMPARE(LocalClock::offsetAt(now.toMSecsSinceEpoch()), now.offsetFromUtc());
    LocalClock::refresh();
    QCOMPARE(LocalClock::offsetAt(now.toMSecsSinceEpoch()),
             QDateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch()).offsetFromUtc());
    // Berlin and New York never share an offset, so this shows that the refresh had an effect and
    // the comparison above was not between two old values.
    QVERIFY(LocalClock::offsetAt(now.toMSecsSinceEpoch()) != now.offsetFromUtc());
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    // The tests after this one run in the same process and need the original zone in the C library
    // and in LocalClock.
    tzset();
    LocalClock::refresh();
}

void tst_LoggerParts::commandShown_data()
{
    // States as "function range flags bottom": flags h (hold), r (relative), m (manual range).
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("took");
    QTest::newRow("select: another function") << "select"
                                              << "1 6V - -"
                                              << "3 600mA - -" << true;
    // Only a change of function counts for select. The range may move by itself while the meter is
    // on auto and proves nothing.
    QTest::newRow("select: the same function") << "select"
                                               << "1 6V - -"
                                               << "1 60V - -" << false;
    QTest::newRow("select: the dual display's other half") << "select"
                                                           << "25 6V - -"
                                                           << "25 6V - -" << false;
    QTest::newRow("manual from auto") << "manual"
                                      << "1 6V - -"
                                      << "1 6V m -" << true;
    QTest::newRow("manual steps the range") << "manual"
                                            << "1 6V m -"
                                            << "1 60V m -" << true;
    // The manual flag was there before, so it is no evidence now; only the next range would be.
    QTest::newRow("manual not yet") << "manual"
                                    << "1 6V m -"
                                    << "1 6V m -" << false;
    QTest::newRow("auto") << "auto"
                          << "1 6V m -"
                          << "1 6V - -" << true;
    // Judged by the state reached, not by a change: auto is fulfilled when the manual flag is
    // absent, even if it was absent before.
    QTest::newRow("auto already") << "auto"
                                  << "1 6V - -"
                                  << "1 6V - -" << true;
    QTest::newRow("hold on") << "hold"
                             << "1 6V - -"
                             << "1 6V h -" << true;
    // Hold is a toggle, so it took when the flag differs from before, in either direction.
    QTest::newRow("hold off") << "hold"
                              << "1 6V h -"
                              << "1 6V - -" << true;
    QTest::newRow("hold not yet") << "hold"
                                  << "1 6V - -"
                                  << "1 6V - -" << false;
    QTest::newRow("rel") << "rel"
                         << "1 6V - -"
                         << "1 6V r -" << true;
    // The switch from frequency to duty cycle shows as another function number, here 9 to 10.
    QTest::newRow("hz") << "hz"
                        << "9 60Hz - -"
                        << "10 % - -" << true;
    QTest::newRow("maxmin") << "maxmin"
                            << "1 6V - -"
                            << "1 6V m MAX" << true;
    // A repeated maxmin moves on from MAX to MIN, so a different text in the bottom field counts,
    // not only its first appearance.
    QTest::newRow("maxmin again: the minimum") << "maxmin"
                                               << "1 6V m MAX"
                                               << "1 6V m MIN" << true;
    // MAX and P-MAX are told apart, so that one mode is never taken for the success of the other's
    // command.
    QTest::newRow("maxmin is no peak") << "peak"
                                       << "1 6V - -"
                                       << "1 6V m MAX" << false;
    QTest::newRow("peak") << "peak"
                          << "1 6V - -"
                          << "1 6V m P-MAX" << true;
    QTest::newRow("exit-peak") << "exit-peak"
                               << "1 6V m P-MAX"
                               << "1 6V - -" << true;
    QTest::newRow("exit-peak not yet") << "exit-peak"
                                       << "1 6V m P-MAX"
                                       << "1 6V m P-MAX" << false;
    QTest::newRow("exit-maxmin") << "exit-maxmin"
                                 << "1 6V m MAX"
                                 << "1 6V - -" << true;
    // What counts is that no MAX or MIN is shown. Peak mode meets that already, so the command is
    // done and the peak display stays.
    QTest::newRow("exit-maxmin leaves peak alone") << "exit-maxmin"
                                                   << "1 6V m P-MAX"
                                                   << "1 6V m P-MAX" << true;
    // The backlight leaves no trace in a reading, so there is nothing to wait for and the command
    // counts as taken.
    QTest::newRow("light is not in the readings") << "light"
                                                  << "1 6V - -"
                                                  << "1 6V - -" << true;
}

void tst_LoggerParts::commandShown()
{
    QFETCH(QString, command);
    QFETCH(QString, before);
    QFETCH(QString, now);
    QFETCH(bool, took);
    // Splits at single blanks and reads four parts by index, so a row must have them all, with "-"
    // for an empty one. "1 6V m MAX" gives function 1, range 6V, the manual flag and MAX at the
    // bottom.
    auto state = [](const QString &text) {
        const QStringList parts = text.split(' ');
        CommandCheck::State parsed;
        parsed.function = parts[0].toInt();
        parsed.range = parts[1];
        parsed.hold = parts[2].contains('h');
        parsed.relative = parts[2].contains('r');
        parsed.manualRange = parts[2].contains('m');
        parsed.bottom = parts[3] == "-" ? QString() : parts[3];
        return parsed;
    };
    // Has no value until fromName() succeeds, so the check on its result must come before the
    // first use.
    MeterCommand::Code code;
    QVERIFY(MeterCommand::fromName(command, &code));
    // The name must survive the way to a code and back, which would show two commands mixed up in
    // the table of names.
    QCOMPARE(MeterCommand::nameOf(code), command);
    QCOMPARE(CommandCheck::took(code, state(before), state(now)), took);
}

QTEST_GUILESS_MAIN(tst_LoggerParts)
#include "tst_LoggerParts.moc"
