// SPDX-License-Identifier: GPL-3.0-or-later
// One chooser for every plug-in's devices: the virtual meter on this computer beside a meter on
// the lab broker, and the one chosen opened through its own plug-in.
#include "ICP2110.h"
#include "ModalAnswerer.h"
#include "MqttBroker.h"
#include "MqttClient.h"
#include "Widget.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPluginLoader>
#include <QTableView>
#include <QtTest>

class tst_LabDeviceChoice : public QObject
{
    Q_OBJECT

private slots:
    void bothPluginsInOneChooser();
};

void tst_LabDeviceChoice::bothPluginsInOneChooser()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    MqttBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    // A logger of a real meter on bench 4, as its retained card and status tell.
    MqttUrl url;
    QString reason;
    QVERIFY(OptionValues::parseMqttUrl(broker.url("lab"), &url, &reason));
    MqttClient logger(url);
    QSignalSpy reached(&logger, &MqttClient::connected);
    QVERIFY(logger.open());
    QVERIFY(reached.wait(10000));
    QVERIFY(logger.publish("lab/bench-4/hidraw0/info",
                           R"({"device":"USB HID-to-UART bridge 10c4:ea80","model":"DV215340",)"
                           R"("simulated":false,"accepts_commands":false})",
                           true));
    QVERIFY(logger.publish("lab/bench-4/hidraw0/status", "online", true));

    QFile settings(QCoreApplication::applicationDirPath() + "/options.xml");
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(QStringLiteral("<options><LabBrokerUrl>%1</LabBrokerUrl></options>")
                       .arg(broker.url("lab"))
                       .toUtf8());
    settings.close();

    Widget window;
    window.show();
    auto action = [&window](const char *name) { return window.findChild<QAction *>(name); };
    const QString labMeter =
        QString::fromUtf8("bench-4 — USB HID-to-UART bridge 10c4:ea80 (lab broker)");
    // The lab's meter is listed once the broker has told of it.
    QPluginLoader loader(QCoreApplication::applicationDirPath() + "/Lib/libdv215340lab.so");
    auto *labDevices = qobject_cast<ICP2110 *>(loader.instance());
    QVERIFY(labDevices);
    // Its status and its card are separate retained messages and may come in either order.
    QTRY_VERIFY_WITH_TIMEOUT(labDevices->deviceCount() == 1 &&
                                 labDevices->devices().first()->description.contains(
                                     QStringLiteral("USB HID-to-UART bridge")),
                             10000);
    QStringList listed;
    {
        const ModalAnswerer chooser("DlgChooseDevice", [&listed](QWidget *dialog) {
            auto *combo = dialog->findChild<QComboBox *>("cbbObjs");
            for (int i = 0; i < combo->count(); ++i)
                listed << combo->itemText(i);
            combo->setCurrentIndex(combo->count() - 1);
            static_cast<QDialog *>(dialog)->accept();
        });
        action("actionConnect")->trigger();
    }
    QCOMPARE(listed, QStringList({"Virtual meter (simulation)", labMeter}));
    QTRY_VERIFY_WITH_TIMEOUT(action("actionDisconnect")->isEnabled(), 10000);
    // Not the virtual meter, and commands are greyed out: this logger takes none.
    QVERIFY(!window.findChild<QLabel *>("noteVirtualMeter")->isVisible());
    QVERIFY(!action("actionHold")->isEnabled());
    QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();
    QCOMPARE(table->rowCount(), 0);

    // Back to the meter on this computer: its commands are there again.
    action("actionDisconnect")->trigger();
    QTRY_VERIFY(action("actionConnect")->isEnabled());
    {
        const ModalAnswerer chooser(
            "DlgChooseDevice", [](QWidget *dialog) { static_cast<QDialog *>(dialog)->accept(); });
        action("actionConnect")->trigger();
    }
    QTRY_VERIFY(action("actionDisconnect")->isEnabled());
    QVERIFY(action("actionHold")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(table->rowCount() > 0, 10000);
    window.close();
}

QTEST_MAIN(tst_LabDeviceChoice)
#include "tst_LabDeviceChoice.moc"
