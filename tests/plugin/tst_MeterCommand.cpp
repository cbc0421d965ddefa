// SPDX-License-Identifier: GPL-3.0-or-later
// Command-line names of the meter's remote keys.
#include "MeterCommand.h"

#include <QSet>
#include <QtTest>

// Checks the mapping from command-line names to key codes in both directions of failure: each
// listed name must give a code of its own, and near misses must be refused. Names have to match
// exactly, including case, hyphens and blanks.
class tst_MeterCommand : public QObject
{
    Q_OBJECT

private slots:
    void everyNameHasItsOwnKey();
    void rejectsOtherNames_data();
    void rejectsOtherNames();
};

void tst_MeterCommand::everyNameHasItsOwnKey()
{
    const QStringList names = MeterCommand::names();
    QCOMPARE(names.size(), 11);
    QSet<int> codes;
    for (const QString &name : names) {
        // DisplayTest serves as a marker, since no name may lead to it. If it is still there
        // afterwards, fromName() returned true without storing a code.
        MeterCommand::Code code = MeterCommand::DisplayTest;
        QVERIFY2(MeterCommand::fromName(name, &code), qPrintable(name));
        QVERIFY(code != MeterCommand::DisplayTest);
        codes.insert(code);
    }
    // The set drops duplicates, so two names sharing a code would make it smaller than the list.
    QCOMPARE(codes.size(), names.size());
    MeterCommand::Code code = MeterCommand::DisplayTest;
    QVERIFY(MeterCommand::fromName(QStringLiteral("exit-maxmin"), &code));
    QCOMPARE(code, MeterCommand::ExitMaxMin);
}

void tst_MeterCommand::rejectsOtherNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("capitals") << QStringLiteral("Select");
    QTest::newRow("underscore") << QStringLiteral("exit_peak");
    QTest::newRow("display test is not a key") << QStringLiteral("test");
    QTest::newRow("padded") << QStringLiteral(" hold");
}

void tst_MeterCommand::rejectsOtherNames()
{
    QFETCH(QString, name);
    MeterCommand::Code code = MeterCommand::Hold;
    QVERIFY(!MeterCommand::fromName(name, &code));
    // A refused name must leave the caller's variable untouched.
    QCOMPARE(code, MeterCommand::Hold);
}

QTEST_GUILESS_MAIN(tst_MeterCommand)
#include "tst_MeterCommand.moc"
