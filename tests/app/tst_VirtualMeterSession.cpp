// SPDX-License-Identifier: GPL-3.0-or-later
// The window with the real meter plug-in: Connect to the virtual meter, readings, a command.
#include "Widget.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

class tst_VirtualMeterSession : public QObject
{
    Q_OBJECT

private slots:
    void connectReadCommandDisconnect();
};

void tst_VirtualMeterSession::connectReadCommandDisconnect()
{
    QFile::remove(QCoreApplication::applicationDirPath() + "/options.xml");
    Widget window;
    window.show();
    auto action = [&window](const char *name) { return window.findChild<QAction *>(name); };
    auto *lcd = window.findChild<QLineEdit *>("lcdPrimary");
    auto *function = window.findChild<QLabel *>("lcdLeftFlag1");
    QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();

    // Without hardware the virtual meter is the only device, so no chooser comes up.
    QTRY_VERIFY(action("actionConnect")->isEnabled());
    action("actionConnect")->trigger();
    QTRY_VERIFY(action("actionDisconnect")->isEnabled());
    QVERIFY(!action("actionConnect")->isEnabled());
    // The status bar names simulated readings as such while the virtual meter is connected.
    auto *note = window.findChild<QLabel *>("noteVirtualMeter");
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QString("Virtual meter (simulation)"));
    QTRY_VERIFY_WITH_TIMEOUT(!lcd->text().isEmpty() && table->rowCount() > 0, 10000);
    const QString firstFunction = function->text();
    QVERIFY(!firstFunction.isEmpty());

    // Select turns the meter to its next function, which starts a new recording.
    action("actionSelect")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(function->text() != firstFunction, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(table->rowCount() > 0, 10000);
    QCOMPARE(table->index(0, 2).data().toString(), function->text());

    action("actionDisconnect")->trigger();
    QTRY_VERIFY(action("actionConnect")->isEnabled());
    QVERIFY(!action("actionDisconnect")->isEnabled());
    QVERIFY(!action("actionStart")->isEnabled() && !action("actionStop")->isEnabled());
    QVERIFY(!note->isVisible());
    const int rows = table->rowCount();
    QTest::qWait(300);
    QCOMPARE(table->rowCount(), rows);
    window.close();
}

QTEST_MAIN(tst_VirtualMeterSession)
#include "tst_VirtualMeterSession.moc"
