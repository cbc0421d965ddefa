// SPDX-License-Identifier: GPL-3.0-or-later
// The "Lab broker" group of the options: the broker reached with what the user typed, the
// password never in the settings file, and a desktop without a secret service told so.
#include "ILabBroker.h"
#include "LabBrokerGroup.h"
#include "MqttBroker.h"
#include "MqttClient.h"
#include "OptionDialog.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPluginLoader>
#include <QPushButton>
#include <QtTest>

namespace {

// Drives the options dialog of a real main window through its Lab broker group, then checks the
// message boxes shown, the Connect action and the text left in options.xml. Two things outlive a
// window, that settings file and the loaded lab plug-in, so init() clears both before each test or
// data row. The handler for the dialog is registered before the Options action is triggered,
// because it runs while the dialog is open. The settings are read only once the window that wrote
// them is closed and destroyed.
QString settingsFile()
{
    return QCoreApplication::applicationDirPath() + "/options.xml";
}

// The plug-in stays loaded from one window to the next: it forgets the last test's broker.
void forgetBroker()
{
    // QPluginLoader hands out one shared root object per library and does not unload it when the
    // loader goes out of scope, so this reaches the instance a window uses.
    QPluginLoader loader(QCoreApplication::applicationDirPath() + "/Lib/libdv215340lab.so");
    auto *lab = qobject_cast<ILabBroker *>(loader.instance());
    QVERIFY(lab);
    lab->setBroker(QString(), QString(), QString(), QByteArray());
}

// Fills the group as a user would and accepts the dialog.
void enterBroker(Widget &window, const QString &url, const QString &user, const QString &password,
                 bool remember)
{
    // Stays false if no dialog came up; without the check after trigger(), the comparisons in the
    // handler could be skipped unnoticed.
    bool seen = false;
    onNextModal("OptionDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<OptionDialog *>(modal);
        seen = true;
        LabBrokerGroup *group = dialog->grpLabBroker;
        QCOMPARE(group->title(), QStringLiteral("Lab broker"));
        group->edtUrl->setText(url);
        group->edtUser->setText(user);
        group->edtPassword->setText(password);
        group->chkRememberPassword->setChecked(remember);
        dialog->btnOk->click();
    });
    window.findChild<QAction *>("actionOption")->trigger();
    QVERIFY(seen);
}

} // namespace

class tst_LabBrokerOptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void withoutALabNothingChanges();
    void passwordForTheSessionWithoutASecretService();
    void unusableAddressIsTold_data();
    void unusableAddressIsTold();
};

void tst_LabBrokerOptions::init()
{
    // With no simulated meter of its own, the window has nothing to connect to until the lab lists
    // one; the Connect checks rely on that.
    qunsetenv("DV215340_SIMULATION");
    // A desktop without a secret service: no session bus to ask.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    QFile::remove(settingsFile());
    forgetBroker();
}

void tst_LabBrokerOptions::withoutALabNothingChanges()
{
    {
        Widget window;
        window.show();
        bool seen = false;
        onNextModal("OptionDialog", [&seen](QWidget *modal) {
            auto *dialog = static_cast<OptionDialog *>(modal);
            seen = true;
            QVERIFY(dialog->grpLabBroker->edtUrl->text().isEmpty());
            QVERIFY(!dialog->grpLabBroker->chkRememberPassword->isChecked());
            dialog->btnOk->click();
        });
        window.findChild<QAction *>("actionOption")->trigger();
        QVERIFY(seen);
        window.close();
    }
    const QByteArray saved = contents(settingsFile());
    // Proves the settings were really written, so that finding no LabBroker below cannot come from
    // an empty file.
    QVERIFY(saved.contains("<SampleRate>"));
    QVERIFY(!saved.contains("LabBroker"));
}

void tst_LabBrokerOptions::passwordForTheSessionWithoutASecretService()
{
    MqttBroker::Options access;
    access.user = QStringLiteral("bench");
    access.password = QStringLiteral("s3cret-word");
    MqttBroker broker(access);
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    // A logger's retained status: the window lists the meter once it is logged in.
    MqttUrl url;
    QString reason;
    QVERIFY(OptionValues::parseMqttUrl(broker.url("lab"), &url, &reason));
    url.user = QStringLiteral("bench");
    MqttClient logger(url);
    logger.setPassword("s3cret-word");
    // The spy listens before open(), so the signal cannot be missed, and publishing waits until
    // the login is through.
    QSignalSpy reached(&logger, &MqttClient::connected);
    QVERIFY(logger.open());
    QVERIFY(reached.wait(10000));
    // The last argument makes the message retained: the broker keeps it and hands it to the
    // window, which subscribes later.
    QVERIFY(logger.publish("lab/bench-3/meter/status", "online", true));

    {
        Widget window;
        window.show();
        // Off at first, so that its turning on below shows the session password was accepted and
        // the meter's status arrived.
        QVERIFY(!window.findChild<QAction *>("actionConnect")->isEnabled());
        QString told;
        // Registered before the dialog is accepted, since the box opens inside enterBroker() and
        // would block it unanswered.
        answerNextMessageBox(&told);
        enterBroker(window, broker.url("lab"), QStringLiteral("bench"),
                    QStringLiteral("s3cret-word"), true);
        QVERIFY2(told.contains("session only"), qPrintable(told));
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QAction *>("actionConnect")->isEnabled(), 20000);
        window.close();
    }
    const QByteArray saved = contents(settingsFile());
    QVERIFY(saved.contains(broker.url("lab").toUtf8()));
    QVERIFY(saved.contains("<LabBrokerUser>bench</LabBrokerUser>"));
    // Not remembered after all, and never written down.
    QVERIFY(saved.contains("<LabBrokerRememberPassword>0</LabBrokerRememberPassword>"));
    QVERIFY(!saved.contains("s3cret-word"));

    // The next start has the address but not the password: the broker refuses, and says so.
    forgetBroker();
    QString refused;
    answerNextMessageBox(&refused);
    Widget again;
    again.show();
    QTRY_VERIFY_WITH_TIMEOUT(!refused.isEmpty(), 20000);
    QVERIFY2(refused.startsWith("The lab broker refused the connection: "), qPrintable(refused));
    // The retained status is still on the broker, but without a login the window cannot list the
    // meter.
    QVERIFY(!again.findChild<QAction *>("actionConnect")->isEnabled());
    again.close();
}

void tst_LabBrokerOptions::unusableAddressIsTold_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("caFile");
    // A piece the message must contain: a scheme, the word password, or the path of the missing
    // file.
    QTest::addColumn<QString>("expected");
    QTest::newRow("not a broker") << "http://127.0.0.1/lab" << QString() << "mqtt://";
    QTest::newRow("password in the address")
        << "mqtt://user:pw@127.0.0.1/lab" << QString() << "password";
    QTest::newRow("CA file without TLS") << "mqtt://127.0.0.1/lab"
                                         << "/etc/ssl/ca.pem"
                                         << "mqtts://";
    QTest::newRow("CA file missing") << "mqtts://127.0.0.1/lab"
                                     << "/nonexistent/ca.pem"
                                     << "/nonexistent/ca.pem";
}

void tst_LabBrokerOptions::unusableAddressIsTold()
{
    QFETCH(QString, url);
    QFETCH(QString, caFile);
    QFETCH(QString, expected);
    Widget window;
    window.show();
    QString told;
    answerNextMessageBox(&told);
    bool seen = false;
    onNextModal("OptionDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<OptionDialog *>(modal);
        seen = true;
        dialog->grpLabBroker->edtUrl->setText(url);
        dialog->grpLabBroker->edtCaFile->setText(caFile);
        dialog->btnOk->click();
    });
    window.findChild<QAction *>("actionOption")->trigger();
    QVERIFY(seen);
    QVERIFY2(told.startsWith("The lab broker cannot be used: "), qPrintable(told));
    QVERIFY2(told.contains(expected), qPrintable(told));
    window.close();
}

QTEST_MAIN(tst_LabBrokerOptions)
#include "tst_LabBrokerOptions.moc"
