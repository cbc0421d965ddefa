// SPDX-License-Identifier: GPL-3.0-or-later
// The built plug-in file, loaded and driven the way the host does it.
#include "DmmData.h"
#include "ICP2110.h"
#include "IDmm.h"
#include "IMyDmm.h"
#include "ISerialDevice.h"
#include "MeterCommand.h"

#include <QPluginLoader>
#include <QtTest>

// Receives the plug-in's signals through connections made by signature, as the host makes them.
class HostProbe : public QObject
{
    Q_OBJECT

public slots:
    void slotOpened() { ++opened; }
    void slotClosed() { ++closed; }
    void slotMessage(QString) {}
    void slotDisplay(const DmmData *data)
    {
        ++readings;
        lastFunction = data->mode()->functionCode();
        delete data;
    }
    void slotUsbRefreshed(int) {}

public:
    int opened = 0;
    int closed = 0;
    int readings = 0;
    int lastFunction = -1;
};

class tst_PluginLoader : public QObject
{
    Q_OBJECT

private slots:
    void offersTheFourInterfaces();
    void hostSequence();
    void linkLeftOpenAtExit();
};

void tst_PluginLoader::offersTheFourInterfaces()
{
    QPluginLoader loader(QStringLiteral(DMM_METER_PLUGIN));
    QObject *root = loader.instance();
    QVERIFY2(root, qPrintable(loader.errorString()));
    for (const char *iid :
         {"com.davrin.ISerialDevice", "com.davrin.ICP2110", "com.davrin.IDmm", "com.davrin.IMyDmm"})
        QVERIFY2(root->qt_metacast(iid), iid);
    QVERIFY(qobject_cast<IDmm *>(root)->object() != qobject_cast<ISerialDevice *>(root)->object());
    // Unloading deletes the root object: its threads must stop with it.
    QVERIFY(loader.unload());
}

void tst_PluginLoader::hostSequence()
{
    QPluginLoader loader(QStringLiteral(DMM_METER_PLUGIN));
    QObject *root = loader.instance();
    QVERIFY(root);
    auto *port = qobject_cast<ISerialDevice *>(root);
    auto *cp2110 = qobject_cast<ICP2110 *>(root);
    auto *dmm = qobject_cast<IDmm *>(root);
    auto *myDmm = qobject_cast<IMyDmm *>(root);
    QVERIFY(port && cp2110 && dmm && myDmm);

    HostProbe host;
    QVERIFY(connect(dmm->object(), SIGNAL(opened()), &host, SLOT(slotOpened())));
    QVERIFY(connect(dmm->object(), SIGNAL(closed()), &host, SLOT(slotClosed())));
    QVERIFY(connect(dmm->object(), SIGNAL(message(QString)), &host, SLOT(slotMessage(QString))));
    QVERIFY(connect(dmm->object(), SIGNAL(display(const DmmData *)), &host,
                    SLOT(slotDisplay(const DmmData *))));
    QVERIFY(connect(port->object(), SIGNAL(usbRefreshed(int)), &host, SLOT(slotUsbRefreshed(int))));

    myDmm->setModel(QStringLiteral("DV215340"));
    cp2110->setLibraryPath(QCoreApplication::applicationDirPath() + "/SLABHIDtoUART.dll");
    cp2110->setBaudRate(9600);
    QCOMPARE(cp2110->baudRate(), 9600);
    QVERIFY(cp2110->deviceCount() >= 1);
    const QList<DeviceHandle> devices = cp2110->devices();
    QCOMPARE(devices.last()->description, QStringLiteral("Virtual meter (simulation)"));

    myDmm->setSampleRate(0);
    cp2110->selectDevice(devices.last());
    QVERIFY(dmm->open(port));
    QVERIFY(QTest::qWaitFor([&] { return host.opened == 1 && host.readings >= 2; }, 10000));
    myDmm->sendCommand(QByteArray(1, char(MeterCommand::Select)));
    QVERIFY(QTest::qWaitFor([&] { return host.lastFunction == 2; }, 10000));

    dmm->close();
    dmm->close();
    QVERIFY(QTest::qWaitFor([&] { return host.closed == 1; }, 10000));
    QVERIFY(!dmm->isOpen());
    QVERIFY(loader.unload());
}

// The host never unloads its plug-ins: an open link and the bus watch must end with the
// application object, before the process tears down the plug-in's statics.
void tst_PluginLoader::linkLeftOpenAtExit()
{
    QPluginLoader loader(QStringLiteral(DMM_METER_PLUGIN));
    QObject *root = loader.instance();
    QVERIFY(root);
    auto *cp2110 = qobject_cast<ICP2110 *>(root);
    auto *dmm = qobject_cast<IDmm *>(root);
    cp2110->selectDevice(cp2110->devices().last());
    QVERIFY(dmm->open(qobject_cast<ISerialDevice *>(root)));
    QVERIFY(dmm->isOpen());
    // Readings that nobody receives are not built, so none is left behind.
    QTest::qWait(700);
}

QTEST_GUILESS_MAIN(tst_PluginLoader)
#include "tst_PluginLoader.moc"
