// SPDX-License-Identifier: GPL-3.0-or-later
// The devices the plug-in offers, with and without the simulation asked for, and its pace.
#include "Cp2110Bridge.h"
#include "MeterPlugin.h"
#include "ReadingDecoder.h"
#include "ScriptedBus.h"

#include <QtTest>

namespace {

// Compared with the description the plug-in gives its simulated device, so the two texts must
// match exactly.
const QString virtualMeter = QStringLiteral("Virtual meter (simulation)");

// Sets the environment variable, then builds the plug-in over a ScriptedBus. The order matters
// because the variable is read once, while the plug-in is constructed. The destructor unsets it so
// that no row leaves its value to later code.
struct Plugin
{
    // The variable is read where the plug-in builds its device list, as the module does.
    Plugin(const QByteArray &simulation, int bridges)
    {
        // A null array means that the variable is not set, an empty one that it is set to an empty
        // text. Both are rows of the table, and isEmpty() could not tell them apart.
        if (simulation.isNull())
            qunsetenv("DV215340_SIMULATION");
        else
            qputenv("DV215340_SIMULATION", simulation);
        auto scripted = std::make_unique<ScriptedBus>();
        scripted->setBridgeCount(bridges);
        // Taken before the move, since the plug-in owns the bus afterwards. The pointer is valid
        // only as long as the plug-in lives.
        bus = scripted.get();
        plugin =
            std::make_unique<MeterPlugin>(simulationModeFromEnvironment(), std::move(scripted));
    }
    ~Plugin() { qunsetenv("DV215340_SIMULATION"); }

    QStringList descriptions() const
    {
        QStringList list;
        for (DeviceHandle handle : plugin->devices())
            list.append(handle->description);
        return list;
    }

    ScriptedBus *bus;
    std::unique_ptr<MeterPlugin> plugin;
};

} // namespace

// Tests which devices the plug-in lists for each value of the variable and each number of bridges,
// and how fast the simulated meter delivers its frames in either mode.
class tst_DeviceList : public QObject
{
    Q_OBJECT

private slots:
    void offersWhatWasAskedFor_data();
    void offersWhatWasAskedFor();
    void pace_data();
    void pace();
};

void tst_DeviceList::offersWhatWasAskedFor_data()
{
    QTest::addColumn<QByteArray>("simulation");
    QTest::addColumn<int>("bridges");
    QTest::addColumn<QStringList>("devices");

    const QStringList none;
    const QStringList one{"Bridge 1"};
    const QStringList two{"Bridge 1", "Bridge 2"};
    // Only the exact values "1" and "fast" turn the simulation on. Other spellings, such as
    // capitals or a trailing blank, must act as if the variable were unset.
    const struct
    {
        const char *name;
        QByteArray value;
        bool offered;
    } variables[] = {
        {"unset", QByteArray(), false},
        {"1", "1", true},
        {"fast", "fast", true},
        {"empty", "", false},
        {"0", "0", false},
        {"yes", "yes", false},
        {"FAST", "FAST", false},
        {"1 with a blank", "1 ", false},
    };
    // Eight values with three bus sizes give 24 rows. The virtual meter is expected behind the
    // real bridges: "fast" with two bridges gives Bridge 1, Bridge 2, then the virtual meter.
    for (const auto &variable : variables) {
        for (const QStringList &bridges : {none, one, two}) {
            const QStringList devices =
                variable.offered ? bridges + QStringList{virtualMeter} : bridges;
            QTest::addRow("%s, %d bridges", variable.name, int(bridges.size()))
                << variable.value << int(bridges.size()) << devices;
        }
    }
}

void tst_DeviceList::offersWhatWasAskedFor()
{
    QFETCH(QByteArray, simulation);
    QFETCH(int, bridges);
    QFETCH(QStringList, devices);

    Plugin scripted(simulation, bridges);
    QSignalSpy refreshed(scripted.plugin->BridgePort::object(), SIGNAL(usbRefreshed(int)));
    // Runs the event loop until the bus has been enumerated at least once.
    QTRY_VERIFY(scripted.bus->enumerations() > 0);
    QCOMPARE(scripted.descriptions(), devices);
    QCOMPARE(scripted.plugin->deviceCount(), devices.size());
    // The host learns of every change of the count, and only of changes.
    const int before = devices.contains(virtualMeter) ? 1 : 0;
    // With "1" and two bridges the count goes from 1 to 3, so one signal carrying 3 is due. With
    // "1" and no bridge it stays at 1, and the wait must pass without a signal.
    if (devices.size() != before) {
        QTRY_COMPARE(refreshed.size(), 1);
        QCOMPARE(refreshed.first().first().toInt(), devices.size());
    } else {
        QTest::qWait(50);
        QCOMPARE(refreshed.size(), 0);
    }
    if (devices.contains(virtualMeter))
        QCOMPARE(scripted.plugin->devices().last()->description, virtualMeter);
}

void tst_DeviceList::pace_data()
{
    QTest::addColumn<QByteArray>("simulation");
    QTest::addColumn<bool>("unpaced");
    QTest::newRow("1: the meter's pace") << QByteArray("1") << false;
    QTest::newRow("fast: as the line carries them") << QByteArray("fast") << true;
}

// At the meter's pace a reading frame comes every 100 ms; unpaced, every report is full of
// frames from the start.
void tst_DeviceList::pace()
{
    QFETCH(QByteArray, simulation);
    QFETCH(bool, unpaced);

    Plugin scripted(simulation, 0);
    // There are no bridges on this bus, so the last device is the virtual meter.
    scripted.plugin->selectDevice(scripted.plugin->devices().last());
    QString error;
    const std::unique_ptr<HidTransport> transport = scripted.plugin->openSelected(&error);
    QVERIFY2(transport, qPrintable(error));
    Cp2110Bridge bridge(transport.get());
    QVERIFY(bridge.configure(9600));

    QByteArray received;
    int fullReports = 0;
    for (int i = 0; i < 50; ++i) {
        // receive() adds to the array, so the fifty calls build one continuous stream for the
        // decoder.
        if (bridge.receive(&received, 0) == Cp2110Bridge::MaxDataReport)
            ++fullReports;
    }
    ReadingDecoder decoder;
    int readings = 0;
    decoder.feed(received.constData(), received.size(), [&](const MeterReading &) { ++readings; });
    if (unpaced) {
        QCOMPARE(fullReports, 50);
        // Dividing the bytes received by the longest possible frame gives the fewest whole
        // readings they can hold; shorter frames only raise the number.
        QVERIFY(readings >= 50 * Cp2110Bridge::MaxDataReport / FrameCodec::MaxFrame);
        // Each frame with a good checksum must also have yielded a reading.
        QCOMPARE(int(decoder.frameCounters().frames), readings);
    } else {
        // The calls do not wait, so they end long before the meter's pace would have produced ten
        // frames, which takes about a second.
        QVERIFY(readings < 10);
    }
}

QTEST_GUILESS_MAIN(tst_DeviceList)
#include "tst_DeviceList.moc"
