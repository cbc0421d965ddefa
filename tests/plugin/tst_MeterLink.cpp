// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's four interfaces over the virtual meter: link life, readings and commands.
#include "DmmData.h"
#include "EmulatedBridge.h"
#include "HidapiBus.h"
#include "LinkWorker.h"
#include "MeterCommand.h"
#include "MeterPlugin.h"

#include <QtTest>
#include <atomic>
#include <memory>

namespace {

// Collects what the link emits, on the test's thread as the host would receive it.
class LinkProbe : public QObject
{
public:
    // The probe is the context object of each connection, so a signal emitted on another thread is
    // queued and its lambda runs on the probe's thread. Without it the lambdas would run on the
    // emitting thread and race with the test over these lists.
    explicit LinkProbe(MeterLink *link)
    {
        connect(link, &MeterLink::opened, this, [this] { events.append("opened"); });
        connect(link, &MeterLink::closed, this, [this] { events.append("closed"); });
        connect(link, &MeterLink::message, this, [this](const QString &text) {
            events.append("message");
            messages.append(text);
        });
        connect(link, &MeterLink::display, this, [this](const DmmData *data) {
            // The pointer arrives raw and the probe takes ownership here. A second receiver that
            // also deletes the reading would free it twice.
            readings.emplace_back(data);
            // Delivery on the right thread is not enough: the reading is itself a QObject and has
            // to belong to the receiving thread as well.
            if (data->thread() != thread())
                wrongThread = true;
        });
    }

    // Takes in the readings still on their way, which the probe owns once they arrive.
    ~LinkProbe() override { QCoreApplication::sendPostedEvents(this); }

    // qWaitFor() runs the event loop while it waits, which is what lets queued signals in. It
    // returns once the count is reached, or false after 10 seconds; several readings may arrive in
    // one pass, hence "at least".
    bool waitForReadings(size_t count)
    {
        return QTest::qWaitFor([&] { return readings.size() >= count; }, 10000);
    }
    bool waitForEvent(const QString &event)
    {
        return QTest::qWaitFor([&] { return events.contains(event); }, 10000);
    }
    // Needs at least one reading, so wait for one first. The pointer stays valid as more arrive,
    // because the probe keeps each reading until it is destroyed.
    const DmmData *last() const { return readings.back().get(); }

    QStringList events;
    QStringList messages;
    std::vector<std::unique_ptr<const DmmData>> readings;
    bool wrongThread = false;
};

// A bridge whose meter says nothing: it counts the reads that wait on it and the commands
// written to it, and its waits end early only when interrupted.
class SilentBridge : public HidTransport
{
public:
    bool sendFeatureReport(const QByteArray &) override { return true; }
    bool write(const QByteArray &) override
    {
        ++writes;
        return true;
    }
    // Blocks for up to timeoutMs and returns 0, meaning no bytes. An interrupt that comes before
    // the wait is remembered in the flag and ends the next read at once, so it cannot be lost
    // between two reads.
    int read(quint8 *, int, int timeoutMs) override
    {
        QMutexLocker lock(&mutex);
        ++reads;
        // Checked with the mutex held, and wait() releases it only as it goes to sleep, so
        // interrupt() cannot slip in between the check and the wait.
        if (!interrupted)
            woken.wait(&mutex, quint64(timeoutMs));
        // Cleared on the way out, so one interrupt ends one read; left set, every later read would
        // return at once and the caller would spin.
        interrupted = false;
        return 0;
    }
    void interrupt() override
    {
        QMutexLocker lock(&mutex);
        interrupted = true;
        woken.wakeAll();
    }

    // Atomic because the test looks at the counters without taking the mutex while the link's
    // thread advances them.
    std::atomic<int> reads{0};
    std::atomic<int> writes{0};

private:
    QMutex mutex;
    QWaitCondition woken;
    bool interrupted = false;
};

// Relies on the virtual meter being last in the list, after any real bridges, and on the list not
// being empty.
DeviceHandle virtualMeter(MeterPlugin &plugin)
{
    return plugin.devices().last();
}

// Rate and device are set before open(), which uses the selection. The plug-in is passed to itself
// as the port because it implements both interfaces. The sample rate works as a spacing: 0 holds
// nothing back, while 60000 lets one reading through and then none for the length of these tests.
bool openVirtualMeter(MeterPlugin &plugin, int sampleRate)
{
    plugin.setSampleRate(sampleRate);
    plugin.selectDevice(virtualMeter(plugin));
    return plugin.open(&plugin);
}

} // namespace

// Qt Test runs each private slot as a test, and one ending in _data fills the table for the slot
// it is named after. Each test builds its own plug-in or link, so none depends on what another
// left behind.
class tst_MeterLink : public QObject
{
    Q_OBJECT

private slots:
    void settingsKeepWhatTheyWereGiven();
    void virtualMeterListedAfterRealBridges();
    void openFailsWithAReason_data();
    void openFailsWithAReason();
    void readingsArriveOnTheHostThread();
    void closeTwice();
    void reopenWhileOpen();
    void commandRoundTrip();
    void commandsWithoutLinkAreDropped();
    void silentMeterIsNotPolled();
    void runTestShowsEveryAnnunciator();
    void sampleRateKeepsTheNewest();
    void deviceVanishesMidStream();
    void slowReceiverBoundsTheQueue();
};

void tst_MeterLink::settingsKeepWhatTheyWereGiven()
{
    MeterPlugin plugin(SimulationMode::Paced, std::make_unique<HidapiBus>(), false);
    // The defaults are read before any setter runs, so a changed default fails here and not in the
    // second half.
    QCOMPARE(plugin.samplePoints(), 1000);
    QCOMPARE(plugin.infinite(), false);
    QCOMPARE(plugin.sampleRate(), 500);
    QCOMPARE(plugin.skipRepeat(), false);
    QCOMPARE(plugin.baudRate(), 9600);
    plugin.setSamplePoints(5);
    plugin.setInfinite(true);
    plugin.setSampleRate(0);
    plugin.setSkipRepeat(true);
    plugin.setModel(QStringLiteral("DV215340"));
    plugin.setLibraryPath(QStringLiteral("/opt/meter/SLABHIDtoUART.dll"));
    QCOMPARE(plugin.samplePoints(), 5);
    QCOMPARE(plugin.infinite(), true);
    // Zero has to come back as given, neither rejected nor replaced by the default of 500, since
    // it is the value that turns the spacing off.
    QCOMPARE(plugin.sampleRate(), 0);
    QCOMPARE(plugin.skipRepeat(), true);
    QCOMPARE(plugin.model(), QStringLiteral("DV215340"));
    QCOMPARE(plugin.libraryPath(), QStringLiteral("/opt/meter/SLABHIDtoUART.dll"));
}

void tst_MeterLink::virtualMeterListedAfterRealBridges()
{
    MeterPlugin plugin(SimulationMode::Paced, std::make_unique<HidapiBus>(), false);
    QCOMPARE(plugin.deviceCount(), 1);
    QCOMPARE(virtualMeter(plugin)->description, QStringLiteral("Virtual meter (simulation)"));
    // The qualified call picks the object() of the port interface, as the interfaces hand out
    // different objects. The spy names the signal by signature because object() is only known as a
    // QObject.
    QSignalSpy refreshed(plugin.BridgePort::object(), SIGNAL(usbRefreshed(int)));

    BridgeInfo first{"/dev/hidraw7", 0x10C4, 0xEA80, 0x0100, "Bridge (A1)"};
    BridgeInfo second{"/dev/hidraw8", 0x10C4, 0xEA80, 0x0100, "Bridge (B2)"};
    plugin.deviceList().update({first, second});
    // wait() counts only signals that come after it starts, so this relies on the refresh being
    // delivered later through the event loop and not from inside update().
    QVERIFY(refreshed.wait());
    QCOMPARE(refreshed.takeFirst().at(0).toInt(), 3);
    QStringList descriptions;
    for (DeviceHandle handle : plugin.devices())
        descriptions.append(handle->description);
    QCOMPARE(descriptions,
             (QStringList{"Bridge (A1)", "Bridge (B2)", "Virtual meter (simulation)"}));

    // The same count again is no change; a bridge that goes is.
    plugin.deviceList().update({second, first});
    plugin.deviceList().update({second});
    QVERIFY(refreshed.wait());
    // takeFirst() emptied the spy above, so one entry here means that the two updates together
    // caused a single refresh: 2, for one bridge and the virtual meter.
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(refreshed.takeFirst().at(0).toInt(), 2);
}

void tst_MeterLink::openFailsWithAReason_data()
{
    QTest::addColumn<QString>("choice");
    // "none" matches no branch in the test, so open() runs without any selection.
    QTest::newRow("nothing selected") << "none";
    QTest::newRow("unknown handle") << "foreign";
    QTest::newRow("device gone") << "gone";
    QTest::newRow("no such node") << "missing";
}

void tst_MeterLink::openFailsWithAReason()
{
    QFETCH(QString, choice);
    MeterPlugin plugin(SimulationMode::Paced, std::make_unique<HidapiBus>(), false);
    LinkProbe probe(&plugin.link());
    DeviceRecord foreign;
    plugin.deviceList().update({{"/nonexistent/hidraw99", 0x10C4, 0xEA80, 0, "Bridge"}});
    // The bridge is first because real devices precede the virtual one. The handle is fetched
    // while the bridge is still listed, since the "gone" row selects it after it has left the
    // list.
    const DeviceHandle bridge = plugin.devices().first();
    if (choice == "foreign")
        plugin.selectDevice(&foreign);
    if (choice == "gone") {
        plugin.deviceList().update({});
        plugin.selectDevice(bridge);
    }
    // Here the handle is still listed and valid; it is the device path that does not exist, so the
    // failure comes from opening the device.
    if (choice == "missing")
        plugin.selectDevice(bridge);
    QVERIFY(!plugin.open(&plugin));
    QVERIFY(!plugin.isOpen());
    // Compared without running the event loop, so the message has to be emitted before open()
    // returns. The exact list also rules out a stray "opened" or "closed".
    QCOMPARE(probe.events, QStringList{"message"});
    QVERIFY(!probe.messages.first().isEmpty());
}

void tst_MeterLink::readingsArriveOnTheHostThread()
{
    MeterPlugin plugin(SimulationMode::Paced, std::make_unique<HidapiBus>(), false);
    LinkProbe probe(&plugin.link());
    QVERIFY(openVirtualMeter(plugin, 0));
    QVERIFY(plugin.isOpen());
    QVERIFY(probe.waitForReadings(3));
    // Readings are not logged in events, so this shows that no message or close came before the
    // link opened, not that it opened before the first reading.
    QCOMPARE(probe.events.first(), QStringLiteral("opened"));
    QVERIFY(!probe.wrongThread);
    for (const auto &reading : probe.readings) {
        QVERIFY(reading->mode());
        QVERIFY(reading->dateTime().isValid());
        QCOMPARE(reading->function(), QStringLiteral("DC V"));
    }
    plugin.close();
}

void tst_MeterLink::closeTwice()
{
    MeterPlugin plugin(SimulationMode::Paced, std::make_unique<HidapiBus>(), false);
    LinkProbe probe(&plugin.link());
    plugin.close(); // nothing open: harmless
    QVERIFY(openVirtualMeter(plugin, 500));
    QVERIFY(probe.waitForReadings(1));
    plugin.close();
    plugin.close();
    QVERIFY(!plugin.isOpen());
    QVERIFY(probe.waitForEvent("closed"));
    QTest::qWait(50);
    // The count covers all three calls to close(), including the one before the link was opened;
    // the short wait above gives a surplus signal time to arrive.
    QCOMPARE(probe.events.count("closed"), 1);
    QCOMPARE(probe.events.count("opened"), 1);
    // Readings emitted before the close come before "closed()", none after it.
    const size_t received = probe.readings.size();
    QTest::qWait(300);
    QCOMPARE(probe.readings.size(), received);
}

// The host enables Connect again on a bus change while a link is open.
void tst_MeterLink::reopenWhileOpen()
{
    MeterPlugin plugin(SimulationMode::Paced, std::make_unique<HidapiBus>(), false);
    LinkProbe probe(&plugin.link());
    QVERIFY(openVirtualMeter(plugin, 0));
    QVERIFY(probe.waitForReadings(1));
    // No close() and no new selection: the second open() has to end the running link itself and
    // use the same device again.
    QVERIFY(plugin.open(&plugin));
    QVERIFY(QTest::qWaitFor([&] { return probe.events.count("opened") == 2; }, 10000));
    QCOMPARE(probe.events, (QStringList{"opened", "closed", "opened"}));
    QVERIFY(plugin.isOpen());
    plugin.close();
}

void tst_MeterLink::commandRoundTrip()
{
    MeterPlugin plugin(SimulationMode::Paced, std::make_unique<HidapiBus>(), false);
    LinkProbe probe(&plugin.link());
    QVERIFY(openVirtualMeter(plugin, 0));
    QVERIFY(probe.waitForReadings(1));
    QCOMPARE(probe.last()->mode()->functionCode(), 1);

    plugin.sendCommand(QByteArray(1, char(MeterCommand::Select)));
    // Readings taken before the key was handled may still be on their way with function 1, so the
    // test waits for the change instead of checking the next reading.
    QVERIFY(QTest::qWaitFor([&] { return probe.last()->mode()->functionCode() == 2; }, 10000));
    QCOMPARE(probe.last()->acDc(), QStringLiteral("AC"));

    plugin.sendCommand(QByteArray(1, char(MeterCommand::Hold)));
    QVERIFY(QTest::qWaitFor([&] { return probe.last()->hold(); }, 10000));
    plugin.close();
}

void tst_MeterLink::commandsWithoutLinkAreDropped()
{
    MeterPlugin plugin(SimulationMode::Paced, std::make_unique<HidapiBus>(), false);
    LinkProbe probe(&plugin.link());
    plugin.sendCommand(QByteArray(1, char(MeterCommand::Select)));
    plugin.runTest();
    QVERIFY(openVirtualMeter(plugin, 0));
    QVERIFY(probe.waitForReadings(3));
    // Had the Select been kept until the link opened, the readings would have moved on to function
    // 2, as in commandRoundTrip().
    for (const auto &reading : probe.readings)
        QCOMPARE(reading->mode()->functionCode(), 1);
    plugin.close();
}

void tst_MeterLink::runTestShowsEveryAnnunciator()
{
    MeterPlugin plugin(SimulationMode::Paced, std::make_unique<HidapiBus>(), false);
    LinkProbe probe(&plugin.link());
    // The test reading is not held back by the sample rate.
    QVERIFY(openVirtualMeter(plugin, 60000));
    QVERIFY(probe.waitForReadings(1));
    plugin.runTest();
    // At a spacing of 60000 ms the next ordinary reading is a minute away and this wait gives up
    // after 10 seconds, so the second reading can only be the test reading.
    QVERIFY(probe.waitForReadings(2));
    const DmmData *test = probe.last();
    QVERIFY(test->hold() && test->relative() && test->manualRange() && test->lowBattery());
    QCOMPARE(test->bottomFlag(), QStringLiteral("P-MAX MIN"));
    QCOMPARE(test->acDc(), QStringLiteral("AC+DC"));
    plugin.close();
}

void tst_MeterLink::sampleRateKeepsTheNewest()
{
    MeterPlugin plugin(SimulationMode::Paced, std::make_unique<HidapiBus>(), false);
    LinkProbe probe(&plugin.link());
    QVERIFY(openVirtualMeter(plugin, 60000));
    QVERIFY(probe.waitForReadings(1));
    QTest::qWait(500); // several frames at the meter's pace
    QCOMPARE(probe.readings.size(), size_t(1));
    plugin.setSampleRate(0);
    // The new rate has to act on the open link. Under the old one the second reading would be due
    // long after the 10 second limit.
    QVERIFY(probe.waitForReadings(3));
    plugin.close();
}

void tst_MeterLink::deviceVanishesMidStream()
{
    MeterLink link;
    link.setSampleRate(0);
    LinkProbe probe(&link);
    auto bridge = std::make_unique<EmulatedBridge>();
    // open() takes ownership of the bridge, so this raw pointer may be used only while the link
    // still holds it; after "closed" it must not be touched.
    EmulatedBridge *unplugged = bridge.get();
    QVERIFY(link.open(std::move(bridge), 9600));
    QVERIFY(probe.waitForReadings(2));
    unplugged->unplug();
    QVERIFY(probe.waitForEvent("closed"));
    QVERIFY(!link.isOpen());
    QCOMPARE(probe.messages.size(), 1);
    QCOMPARE(probe.events.count("closed"), 1);
    link.close();
    // The link has already closed itself, so both calls have to do nothing, and close() must not
    // emit a second "closed".
    link.sendCommand(MeterCommand::Select);
    QTest::qWait(50);
    QCOMPARE(probe.events.count("closed"), 1);
}

// Unpaced, the meter outruns a receiver whose thread is busy; the readings waiting for it stay
// bounded instead of filling the memory.
void tst_MeterLink::slowReceiverBoundsTheQueue()
{
    MeterPlugin plugin(SimulationMode::Fast, std::make_unique<HidapiBus>(), false);
    QObject receiver;
    quint64 received = 0;
    connect(&plugin.link(), &MeterLink::display, &receiver, [&received](const DmmData *data) {
        ++received;
        delete data;
    });
    QVERIFY(openVirtualMeter(plugin, 0));
    // msleep() blocks the thread without running the event loop, unlike qWait(), so the queued
    // readings pile up for two seconds.
    QThread::msleep(2000); // busy: no events are processed
    plugin.close();
    // Delivers what was queued in one pass; the lambda counts and deletes each reading.
    QCoreApplication::processEvents();
    QVERIFY(received > 0);
    QVERIFY2(received <= LinkWorker::MaxInFlight + 1, qPrintable(QString::number(received)));
}

// Between reports the reading thread sleeps in the device's read: a silent meter costs a few
// wake-ups a second at most, where a polling loop would take dozens; a command still goes out.
void tst_MeterLink::silentMeterIsNotPolled()
{
    MeterLink link;
    auto bridge = std::make_unique<SilentBridge>();
    SilentBridge *silent = bridge.get();
    QVERIFY(link.open(std::move(bridge), 9600));
    // Waits until the reading thread is in its first read, so that the start-up is not part of the
    // measured second.
    QTRY_VERIFY(silent->reads > 0);
    const int before = silent->reads;
    QTest::qWait(1000);
    // Each timeout starts another read, so the count gives the timeout in use: 200 ms makes about
    // 5 reads in the second, while 20 ms would make about 50.
    QVERIFY2(silent->reads - before <= 6, qPrintable(QString::number(silent->reads - before)));
    link.sendCommand(MeterCommand::Select);
    // The thread may be asleep in read() when the command is sent, and the write still has to
    // follow. The cast gives the macro a plain int to compare, as an atomic cannot be copied.
    QTRY_COMPARE(int(silent->writes), 1);
    link.close();
}

// Creates a QCoreApplication, which the queued signals need, and no GUI, so the tests run without
// a display.
QTEST_GUILESS_MAIN(tst_MeterLink)
#include "tst_MeterLink.moc"
