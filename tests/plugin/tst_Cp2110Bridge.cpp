// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge driver's reports, checked against a recording transport and the emulated bridge.
#include "Cp2110Bridge.h"
#include "EmulatedBridge.h"
#include "ReadingDecoder.h"
#include "RecordingTransport.h"

#include <QtTest>

// Checks Cp2110Bridge at two levels. With RecordingTransport the tests compare the exact reports
// that configure(), disable() and send() put out, and feed receive() reports that are well or
// badly formed. With EmulatedBridge the same driver runs against a simulated chip and meter, and a
// ReadingDecoder tells whether the bytes it fetched contain readings.
class tst_Cp2110Bridge : public QObject
{
    Q_OBJECT

private slots:
    void handshakeAt9600();
    void refusesRateOutsideTheChip();
    void sendSplitsIntoDataReports_data();
    void sendSplitsIntoDataReports();
    void receiveTakesTheCountFromTheReportId_data();
    void receiveTakesTheCountFromTheReportId();
    void emulatedBridgeNeedsTheHandshake_data();
    void emulatedBridgeNeedsTheHandshake();
};

void tst_Cp2110Bridge::handshakeAt9600()
{
    RecordingTransport transport;
    QVERIFY(Cp2110Bridge(&transport).configure(9600));
    // The list comparison checks the order as well as the bytes. The rate is sent with its high
    // byte first: 00002580 is 0x2580, or 9600.
    const QList<QByteArray> expected = {
        QByteArray::fromHex("4101"), // UART on
        QByteArray::fromHex("50000025800000"
                            "0300"), // 9600, no parity, no flow, 8 bits, 1 stop
        QByteArray::fromHex("4303"), // purge both FIFOs
    };
    QCOMPARE(transport.features, expected);
    QVERIFY(transport.writes.isEmpty());

    // This is a new bridge object on the same transport, so the recorded list already holds the
    // three reports above and only its last entry belongs to disable().
    QVERIFY(Cp2110Bridge(&transport).disable());
    QCOMPARE(transport.features.last(), QByteArray::fromHex("4100"));
}

void tst_Cp2110Bridge::refusesRateOutsideTheChip()
{
    RecordingTransport transport;
    QVERIFY(!Cp2110Bridge(&transport).configure(299));
    QVERIFY(!Cp2110Bridge(&transport).configure(1000001));
    // A refused rate must send nothing at all, not even the report that switches the UART on.
    QVERIFY(transport.features.isEmpty());
}

void tst_Cp2110Bridge::sendSplitsIntoDataReports_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("reportIds");
    QTest::newRow("one byte") << 1 << QList<int>{1};
    QTest::newRow("one full report") << 63 << QList<int>{63};
    QTest::newRow("one byte over") << 64 << QList<int>{63, 1};
    // 130 bytes fill two reports of 63 and leave 4 for the third.
    QTest::newRow("three reports") << 130 << QList<int>{63, 63, 4};
}

void tst_Cp2110Bridge::sendSplitsIntoDataReports()
{
    QFETCH(int, size);
    QFETCH(QList<int>, reportIds);
    QByteArray bytes;
    // With at most 130 bytes the values do not repeat, so a piece that is lost, doubled or out of
    // order changes the joined result below.
    for (int i = 0; i < size; ++i)
        bytes.append(char(i));
    RecordingTransport transport;
    QVERIFY(Cp2110Bridge(&transport).send(bytes));
    QCOMPARE(transport.writes.size(), reportIds.size());
    QByteArray carried;
    for (int i = 0; i < reportIds.size(); ++i) {
        // The report ID doubles as the number of data bytes behind it. 64 bytes thus become a
        // report of 64 bytes with ID 63 and a report of 2 bytes with ID 1.
        QCOMPARE(int(quint8(transport.writes[i].at(0))), reportIds[i]);
        QCOMPARE(transport.writes[i].size(), reportIds[i] + 1);
        carried += transport.writes[i].mid(1);
    }
    QCOMPARE(carried, bytes);
}

void tst_Cp2110Bridge::receiveTakesTheCountFromTheReportId_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QByteArray>("expected");
    // ID 3 announces three bytes, so the trailing ff is left out of the result.
    QTest::newRow("three bytes") << QByteArray::fromHex("03a55a01ff")
                                 << QByteArray::fromHex("a55a01");
    QTest::newRow("report ID zero") << QByteArray::fromHex("00a55a") << QByteArray();
    QTest::newRow("feature report ID") << QByteArray::fromHex("41a55a") << QByteArray();
    // ID 5 announces five bytes but only two follow, so the whole report is dropped rather than
    // read past its end.
    QTest::newRow("count past the report") << QByteArray::fromHex("05a55a") << QByteArray();
}

void tst_Cp2110Bridge::receiveTakesTheCountFromTheReportId()
{
    QFETCH(QByteArray, report);
    QFETCH(QByteArray, expected);
    RecordingTransport transport;
    transport.input.append(report);
    Cp2110Bridge bridge(&transport);
    QByteArray bytes;
    QCOMPARE(bridge.receive(&bytes, 0), expected.size());
    QCOMPARE(bytes, expected);
    // The scripted input is used up, so the transport reports the device gone. A lost device gives
    // -1, while a dropped report gave 0 above.
    QCOMPARE(bridge.receive(&bytes, 0), -1);
}

void tst_Cp2110Bridge::emulatedBridgeNeedsTheHandshake_data()
{
    QTest::addColumn<bool>("configure");
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<bool>("readable");
    QTest::newRow("configured at 9600") << true << 9600 << true;
    QTest::newRow("configured at 19200") << true << 19200 << false;
    QTest::newRow("UART never enabled") << false << 9600 << false;
}

// The meter runs at 9600 baud: a host that skips or botches the set-up never sees a reading.
void tst_Cp2110Bridge::emulatedBridgeNeedsTheHandshake()
{
    QFETCH(bool, configure);
    QFETCH(int, baudRate);
    QFETCH(bool, readable);
    EmulatedBridge emulated;
    Cp2110Bridge bridge(&emulated);
    if (configure)
        QVERIFY(bridge.configure(baudRate));
    ReadingDecoder decoder;
    // Enough time for several frames at the meter's pace.
    for (int i = 0; i < 100 && decoder.readings() < 3; ++i) {
        QByteArray bytes;
        // Zero bytes is a valid answer while no data has arrived; only a negative result fails the
        // test.
        QVERIFY(bridge.receive(&bytes, 10) >= 0);
        decoder.feed(bytes.constData(), bytes.size(), [](const MeterReading &) {});
    }
    // At the wrong rate bytes must still arrive, but the decoder skips them as garbage. The
    // skipped count is not asked for when the UART was never enabled.
    QCOMPARE(decoder.readings() > 0, readable);
    if (!readable && configure)
        QVERIFY(decoder.frameCounters().skippedBytes > 0);
}

QTEST_GUILESS_MAIN(tst_Cp2110Bridge)
#include "tst_Cp2110Bridge.moc"
