// SPDX-License-Identifier: GPL-3.0-or-later
// The lab plug-in's parts: the meters it lists from the broker's topics, and the readings it
// rebuilds from the logger's messages.
#include "DmmData.h"
#include "DmmMode.h"
#include "ILabBroker.h"
#include "LabDevices.h"
#include "LabLink.h"
#include "LabMessage.h"
#include "MeterPlugins.h"
#include "MqttClient.h"
#include "ReadingFormat.h"

#include <QtTest>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const QByteArray base = "lab/bench-3/virtual-meter-simulation";
const DmmMode dcVolts(257, 5, QStringLiteral("DC V"));

const QByteArray virtualCard = LabMessage::infoPayload(
    {QStringLiteral("Virtual meter (simulation)"), QStringLiteral("DV215340"), true, false});

// A reading message as the logger sends it, with the members a test changes.
QByteArray message(qint64 seq, const QString &text = QStringLiteral("1.234"),
                   const QByteArray &run = "run-1", qint64 msecs = 1766050201123,
                   const DmmMode *mode = nullptr, bool overload = false)
{
    Reading reading;
    reading.msecsSinceEpoch = msecs;
    reading.utcOffsetSeconds = 3600;
    reading.function = QStringLiteral("DC V");
    reading.range = QStringLiteral("6V");
    reading.valueText = text;
    reading.value = overload ? INFINITY : text.toDouble();
    reading.unit = QStringLiteral("V");
    reading.baseUnit = QStringLiteral("V");
    reading.overload = overload;
    reading.mode = mode;
    reading.counts = 1234;
    QByteArray members;
    ReadingFormat::appendJsonMember(&members, "run_id", QString::fromLatin1(run));
    ReadingFormat::appendJsonMember(&members, "seq", seq);
    LabMessage::appendDisplayMembers(&members, reading);
    QByteArray out;
    ReadingFormat::appendJson(&out, reading, members);
    return out;
}

} // namespace

class tst_LabParts : public QObject
{
    Q_OBJECT

private slots:
    void devicesFromTopics_data();
    void devicesFromTopics();
    void deviceListFollowsStatus();
    void readingRebuiltWhole();
    void repeatsDroppedLateOnesKept();
    void thinnedByTheirOwnTimeStamps();
    void resentOnesPutBackInOrder();
    void linkFollowsStatusAndReadings();
    void malformedMessages_data();
    void malformedMessages();
    void neverInPlaceOfTheComputersOwn();
};

void tst_LabParts::devicesFromTopics_data()
{
    QTest::addColumn<QByteArrayList>("topics");
    QTest::addColumn<QByteArrayList>("payloads");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("simulated");

    const QString virtualName =
        QString::fromUtf8("bench-3 — Virtual meter (simulation) (lab broker)");
    QTest::newRow("card and online")
        << QByteArrayList{base + "/info", base + "/status"} << QByteArrayList{virtualCard, "online"}
        << virtualName << true;
    QTest::newRow("online before the card")
        << QByteArrayList{base + "/status", base + "/info"} << QByteArrayList{"online", virtualCard}
        << virtualName << true;
    QTest::newRow("offline") << QByteArrayList{base + "/info", base + "/status"}
                             << QByteArrayList{virtualCard, "offline"}
                             << QString::fromUtf8(
                                    "bench-3 — Virtual meter (simulation) (lab broker, offline)")
                             << true;
    // A logger of an older version: its topic level names it, and a real meter is assumed.
    QTest::newRow("no card") << QByteArrayList{base + "/status"} << QByteArrayList{"online"}
                             << QString::fromUtf8("bench-3 — virtual-meter-simulation (lab broker)")
                             << false;
    QTest::newRow("right under the prefix")
        << QByteArrayList{"lab/hidraw3/status"} << QByteArrayList{"online"}
        << QStringLiteral("hidraw3 (lab broker)") << false;
    QTest::newRow("two levels of place")
        << QByteArrayList{"lab/hall-2/bench-3/meter/status"} << QByteArrayList{"online"}
        << QString::fromUtf8("hall-2/bench-3 — meter (lab broker)") << false;
}

void tst_LabParts::devicesFromTopics()
{
    QFETCH(QByteArrayList, topics);
    QFETCH(QByteArrayList, payloads);
    QFETCH(QString, description);
    QFETCH(bool, simulated);
    LabDevices devices;
    QSignalSpy refreshed(&devices, &LabDevices::usbRefreshed);
    for (int i = 0; i < topics.size(); ++i)
        devices.take("lab", topics.at(i), payloads.at(i));
    QCOMPARE(devices.count(), 1);
    QCOMPARE(refreshed.count(), 1);
    const DeviceHandle device = devices.handles().first();
    QCOMPARE(device->description, description);
    QCOMPARE(device->vendorId == 0 && device->productId == 0, simulated);
    QVERIFY(!devices.acceptsCommands(devices.baseOf(device)));
}

void tst_LabParts::deviceListFollowsStatus()
{
    LabDevices devices;
    // Other prefixes, other levels and topics too deep are none of the lab's meters.
    for (const QByteArray &topic :
         {QByteArray("other/bench-3/meter/status"), QByteArray("lab/status"),
          QByteArray("lab/a/b/c/meter/status"), QByteArray("lab/bench-3/meter/reading"),
          QByteArray("labs/bench-3/meter/status")})
        devices.take("lab", topic, "online");
    // An empty retained message for a meter never seen lists nothing.
    devices.take("lab", base + "/status", QByteArray());
    QCOMPARE(devices.count(), 0);

    devices.take("lab", base + "/status", "online");
    devices.take("lab", base + "/info",
                 LabMessage::infoPayload({"Virtual meter (simulation)", "DV215340", true, true}));
    QVERIFY(devices.isOnline(base) && devices.acceptsCommands(base));
    const DeviceHandle handle = devices.handles().first();
    // The record stays the same while the meter's state changes: the host may hold it.
    devices.take("lab", base + "/status", "offline");
    QCOMPARE(devices.handles().first(), handle);
    QVERIFY(!devices.isOnline(base));
    devices.take("lab", base + "/status", "online");
    QCOMPARE(devices.count(), 1);
    // Another broker: the list is empty until its meters report.
    QSignalSpy refreshed(&devices, &LabDevices::usbRefreshed);
    devices.clear();
    QCOMPARE(devices.count(), 0);
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(refreshed.first().first().toInt(), 0);
}

void tst_LabParts::readingRebuiltWhole()
{
    const DmmMode dualMode(quint64(25) << 8 | 12, 5, QStringLiteral("AC+DC V"));
    MqttClient client(MqttUrl{});
    LabDevices devices;
    LabLink link(&devices);
    link.setSampleRate(0);
    link.open(&client, base);
    std::vector<std::unique_ptr<const DmmData>> shown;
    connect(&link, &LabLink::display, [&shown](const DmmData *data) { shown.emplace_back(data); });
    link.take(base + "/reading", message(1, "1.234", "run-1", 1766050201123, &dualMode));
    link.take(base + "/reading", message(2, "-OL", "run-1", 1766050201623, &dualMode, true));
    link.take(base + "/reading", message(3, "2.000", "run-1", 1766050202123, &dualMode));
    QCOMPARE(shown.size(), size_t(3));
    const DmmData &first = *shown.front();
    QCOMPARE(first.mode()->functionCode(), 25);
    QCOMPARE(first.mode()->code(), dualMode.code());
    QCOMPARE(first.mode()->name(), dualMode.name());
    QCOMPARE(first.mode()->rangeCount(), quint32(5));
    QCOMPARE(first.counts(), qint64(1234));
    QCOMPARE(first.valueText(), QString("1.234"));
    QCOMPARE(first.value(), 1.234);
    QCOMPARE(first.function(), QString("DC V"));
    QCOMPARE(first.range(), QString("6V"));
    // The time stamp is the logger's, with the offset it was taken in.
    QCOMPARE(first.dateTime().toMSecsSinceEpoch(), qint64(1766050201123));
    QCOMPARE(first.dateTime().offsetFromUtc(), 3600);
    // Past the range's end: no number, but the sign the display showed.
    QVERIFY(shown.at(1)->overload());
    QCOMPARE(shown.at(1)->value(), -INFINITY);
    // One mode record for every reading of the mode.
    QCOMPARE(shown.at(2)->mode(), first.mode());
}

void tst_LabParts::repeatsDroppedLateOnesKept()
{
    MqttClient client(MqttUrl{});
    LabDevices devices;
    LabLink link(&devices);
    link.setSampleRate(0);
    link.open(&client, base);
    QStringList texts;
    connect(&link, &LabLink::display, [&texts](const DmmData *data) {
        texts << data->valueText();
        delete data;
    });
    const qint64 t = 1766050201000;
    // QoS 1 delivers a message again after a broken connection; a new run starts at 1; a
    // reading sent late (queued by the logger) has an old time stamp but a new number.
    link.take(base + "/reading", message(1, "1", "run-1", t));
    link.take(base + "/reading", message(2, "2", "run-1", t + 500));
    link.take(base + "/reading", message(2, "2", "run-1", t + 500));
    link.take(base + "/reading", message(1, "1", "run-1", t));
    link.take(base + "/reading", message(3, "3", "run-1", t + 1000));
    link.take(base + "/reading", message(1, "9", "run-2", t + 600000));
    link.take(base + "/reading", message(5, "5", "run-1", t + 2000));
    // Another meter's readings are not this link's.
    link.take("lab/bench-4/meter/reading", message(9, "x", "run-9", t));
    QCOMPARE(texts, QStringList({"1", "2", "3", "9", "5"}));
}

void tst_LabParts::thinnedByTheirOwnTimeStamps()
{
    MqttClient client(MqttUrl{});
    LabDevices devices;
    LabLink link(&devices);
    link.setSampleRate(1000);
    link.open(&client, base);
    QStringList texts;
    connect(&link, &LabLink::display, [&texts](const DmmData *data) {
        texts << data->valueText();
        delete data;
    });
    const qint64 t = 1766050201000;
    // Readings that arrive together after an outage are spaced by when they were taken.
    for (int i = 0; i < 8; ++i)
        link.take(base + "/reading", message(i + 1, QString::number(i), "run-1", t + i * 400));
    QCOMPARE(texts, QStringList({"0", "3", "6"}));
}

void tst_LabParts::resentOnesPutBackInOrder()
{
    MqttClient client(MqttUrl{});
    LabDevices devices;
    LabLink link(&devices);
    link.setSampleRate(0);
    link.open(&client, base);
    QStringList texts;
    connect(&link, &LabLink::display, [&texts](const DmmData *data) {
        texts << data->valueText();
        delete data;
    });
    const qint64 t = 1766050201000;
    for (int seq : {1, 3, 4, 2, 5, 7})
        link.take(base + "/reading", message(seq, QString::number(seq), "run-1", t + seq * 100));
    QCOMPARE(texts, QStringList({"1", "2", "3", "4", "5"}));
    // Number 6 never comes (the logger's queue was full): 7 follows after a moment.
    QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 6, 10000);
    QCOMPARE(texts.last(), QString("7"));
    link.take(base + "/reading", message(8, "8", "run-1", t + 800));
    QCOMPARE(texts.last(), QString("8"));
    // Held ones are not lost when the link closes.
    link.take(base + "/reading", message(10, "10", "run-1", t + 1000));
    link.close();
    QCOMPARE(texts.last(), QString("10"));
}

void tst_LabParts::linkFollowsStatusAndReadings()
{
    MqttClient client(MqttUrl{});
    LabDevices devices;
    LabLink link(&devices);
    QSignalSpy opened(&link, &LabLink::opened);
    QSignalSpy closed(&link, &LabLink::closed);
    devices.take("lab", base + "/status", "online");
    link.open(&client, base);
    // Without the broker the link does not open, whatever the meter's status says.
    QCOMPARE(opened.count(), 0);
    QVERIFY(!link.isOpen());
    QVERIFY(link.isFollowing());
    link.close();
    QCOMPARE(closed.count(), 0);
    QVERIFY(!link.isFollowing());
}

void tst_LabParts::malformedMessages_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("reading");
    QTest::addColumn<bool>("hasMode");
    QTest::newRow("whole") << message(1, "1", "r", 1766050201000, &dcVolts) << true << true;
    QTest::newRow("without display members") << message(1) << true << false;
    QTest::newRow("not JSON") << QByteArray("online") << false << false;
    QTest::newRow("an array") << QByteArray("[1,2]") << false << false;
    QTest::newRow("no time") << QByteArray(R"({"function":"DC V","text":"1"})") << false << false;
    QTest::newRow("bad time") << QByteArray(R"({"time":"yesterday","function":"DC V","text":"1"})")
                              << false << false;
    QTest::newRow("mode not whole")
        << QByteArray(R"({"time":"2026-12-18T09:30:01.123+01:00","function":"DC V","text":"1",)"
                      R"("mode":1.5,"mode_name":"DC V","range_count":5,"counts":1})")
        << true << false;
    QTest::newRow("mode name missing")
        << QByteArray(R"({"time":"2026-12-18T09:30:01.123+01:00","function":"DC V","text":"1",)"
                      R"("mode":257,"range_count":5,"counts":1})")
        << true << false;
    QTest::newRow("range count negative")
        << QByteArray(R"({"time":"2026-12-18T09:30:01.123+01:00","function":"DC V","text":"1",)"
                      R"("mode":257,"mode_name":"DC V","range_count":-5,"counts":1})")
        << true << false;
    // Qt keeps the last of two members of one name: which one the publisher meant is unknown.
    QTest::newRow("member named twice")
        << QByteArray(R"({"time":"2026-12-18T09:30:01.123+01:00","function":"DC V","text":"1",)"
                      R"("text":"2"})")
        << false << false;
}

void tst_LabParts::malformedMessages()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, reading);
    QFETCH(bool, hasMode);
    LabMessage::Incoming incoming;
    QCOMPARE(LabMessage::parseReading(payload, &incoming), reading);
    QCOMPARE(incoming.hasMode, hasMode);
}

void tst_LabParts::neverInPlaceOfTheComputersOwn()
{
    // The lab plug-in's file sorts before the USB one's and after it: neither way does the
    // logger (or the window's first choice) take its parts.
    for (const QString &labName : {QStringLiteral("liba.so"), QStringLiteral("libz.so")}) {
        QTemporaryDir app;
        QVERIFY(QDir(app.path()).mkdir("Lib"));
        QVERIFY(QFile::copy(QStringLiteral(LAB_PLUGIN), app.filePath("Lib/" + labName)));
        QVERIFY(QFile::copy(QStringLiteral(METER_PLUGIN), app.filePath("Lib/libm.so")));
        QList<MeterPlugins> each;
        const MeterPlugins found = MeterPlugins::load(app.path(), &each);
        QVERIFY(found.complete());
        QVERIFY(!found.labBroker);
        QCOMPARE(each.size(), 2);
        int labs = 0;
        for (const MeterPlugins &plugin : each) {
            QVERIFY(plugin.complete());
            labs += plugin.labBroker ? 1 : 0;
            QCOMPARE(plugin.dmm == found.dmm, !plugin.labBroker);
        }
        QCOMPARE(labs, 1);
    }
}

QTEST_MAIN(tst_LabParts)
#include "tst_LabParts.moc"
