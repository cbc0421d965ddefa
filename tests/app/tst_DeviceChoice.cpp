// SPDX-License-Identifier: GPL-3.0-or-later
// Connect in the window with the real plug-in over a scripted bus: none, one or several devices,
// with the simulation asked for or not (the test runs once per value of the variable).
#include "ModalAnswerer.h"
#include "ScriptedBusControl.h"
#include "Widget.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPluginLoader>
#include <QTableView>
#include <QtTest>

namespace {

// Null when the plug-in does not load or lacks the interface. Each call gets the same plug-in
// instance, as the loader's destructor does not unload it, so the bus keeps its state from row to
// row.
ScriptedBusControl *bus()
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + "/Lib/libscriptedbusmeter.so");
    return qobject_cast<ScriptedBusControl *>(loader.instance());
}

bool simulationAskedFor()
{
    const QByteArray value = qgetenv("DV215340_SIMULATION");
    return value == "1" || value == "fast";
}

} // namespace

class tst_DeviceChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectFollowsTheDeviceList_data();
    void connectFollowsTheDeviceList();
};

void tst_DeviceChoice::initTestCase()
{
    QVERIFY(bus());
    // Settings left by an earlier run would otherwise shape the first window.
    QFile::remove(QCoreApplication::applicationDirPath() + "/options.xml");
}

void tst_DeviceChoice::connectFollowsTheDeviceList_data()
{
    QTest::addColumn<int>("bridges");
    QTest::newRow("no bridge") << 0;
    QTest::newRow("one bridge") << 1;
    QTest::newRow("two bridges") << 2;
}

void tst_DeviceChoice::connectFollowsTheDeviceList()
{
    QFETCH(int, bridges);
    QStringList devices;
    // Bridges count from 1 and the simulation comes last, the order the chooser must list them in:
    // two bridges with the simulation make three entries.
    for (int i = 1; i <= bridges; ++i)
        devices << QStringLiteral("Bridge %1").arg(i);
    if (simulationAskedFor())
        devices << QStringLiteral("Virtual meter (simulation)");

    bus()->setBridgeCount(bridges);
    // The list of opened paths grows over all rows; only what follows this size belongs to this
    // row.
    const int openedBefore = bus()->opened().size();
    Widget window;
    window.show();
    auto action = [&window](const char *name) { return window.findChild<QAction *>(name); };
    QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();
    QCOMPARE(action("actionConnect")->isEnabled(), !devices.isEmpty());
    if (devices.isEmpty())
        return;

    // Several devices bring up the chooser; accepting it as it comes opens the first.
    QStringList listed;
    {
        // Filled while trigger() runs the chooser, and left empty if none appears.
        const ModalAnswerer chooser("DlgChooseDevice", [&listed](QWidget *dialog) {
            auto *combo = dialog->findChild<QComboBox *>("cbbObjs");
            for (int i = 0; i < combo->count(); ++i)
                listed << combo->itemText(i);
            static_cast<QDialog *>(dialog)->accept();
        });
        action("actionConnect")->trigger();
    }
    // A lone device, bridge or simulation, is opened without asking; one bridge plus the
    // simulation already makes two entries.
    QCOMPARE(listed, devices.size() > 1 ? devices : QStringList());

    QTRY_VERIFY(action("actionDisconnect")->isEnabled());
    // A row in the table proves that readings arrive, not merely that the connection was made.
    QTRY_VERIFY_WITH_TIMEOUT(table->rowCount() > 0, 10000);
    const QStringList opened = bus()->opened().mid(openedBefore);
    // Any bridge precedes the simulation, so the first entry is the first bridge; with the
    // simulation alone no bus path may be opened.
    QCOMPARE(opened, bridges > 0 ? QStringList{"/dev/scripted/hidraw1"} : QStringList());

    action("actionDisconnect")->trigger();
    QTRY_VERIFY(action("actionConnect")->isEnabled());
    window.close();
}

QTEST_MAIN(tst_DeviceChoice)
#include "tst_DeviceChoice.moc"
