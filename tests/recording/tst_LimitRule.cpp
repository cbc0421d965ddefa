// SPDX-License-Identifier: GPL-3.0-or-later
// The limit rule that the logger's alarms and the window's limits share.
#include "LimitRule.h"
#include "SiUnit.h"

#include <QtTest>
#include <limits>

// Runs one LimitRule over a series of readings and compares where it fires with a pattern. The
// rule keeps state: after firing it stays quiet until a reading has come back from the threshold
// by the hysteresis, so the order of readings within a row matters.
class tst_LimitRule : public QObject
{
    Q_OBJECT

private slots:
    void crossings_data();
    void crossings();
};

void tst_LimitRule::crossings_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("hysteresis");
    // Display texts "VALUE UNIT"; "OL" is an overload on the positive side.
    QTest::addColumn<QStringList>("readings");
    // One character per reading: x where the rule fires.
    QTest::addColumn<QString>("fires");

    const int above = LimitRule::Above;
    const int below = LimitRule::Below;
    // 5.1 - 0.2 is 4.8999999999999995 in binary: 4.9 on the display is exactly one hysteresis
    // back all the same.
    QTest::newRow("above, back by exactly the hysteresis")
        << above << 5.1 << 0.2 << QStringList{"5.2 V", "4.9 V", "5.2 V"} << "x.x";
    QTest::newRow("above, not back far enough")
        << above << 5.1 << 0.2 << QStringList{"5.2 V", "5.0 V", "5.2 V"} << "x..";
    QTest::newRow("below, back by exactly the hysteresis")
        << below << 1.1 << 0.1 << QStringList{"1.0 V", "1.2 V", "1.0 V"} << "x.x";
    QTest::newRow("at the threshold is not beyond")
        << above << 5.1 << 0.0 << QStringList{"5.10 V", "5.11 V", "5.10 V", "5.11 V"} << ".x.x";
    // The threshold is in amperes and the display in milliamperes: 98.0 mA is 0.098 A, exactly 0.1
    // - 0.002, so the rule may fire again.
    QTest::newRow("display with a prefix")
        << above << 0.1 << 0.002 << QStringList{"100.1 mA", "98.0 mA", "100.1 mA"} << "x.x";
    // The rule is ready again at 5.0 - 0.5 = 4.5. A fall to 4.6 is not enough, so the second
    // overload stays quiet and the third fires.
    QTest::newRow("overload is beyond the upper side")
        << above << 5.0 << 0.5 << QStringList{"OL V", "4.6 V", "OL V", "4.5 V", "OL V"} << "x...x";
    QTest::newRow("overload is not beyond the lower side")
        << below << 5.0 << 0.0 << QStringList{"OL V", "4.0 V"} << ".x";
    // Back at the threshold itself is enough without hysteresis. The last reading stays beyond the
    // limit and is no new crossing.
    QTest::newRow("no hysteresis fires at every crossing")
        << above << 1.0 << 0.0 << QStringList{"2 V", "1 V", "2 V", "2 V"} << "x.x.";
}

void tst_LimitRule::crossings()
{
    QFETCH(int, direction);
    QFETCH(double, threshold);
    QFETCH(double, hysteresis);
    QFETCH(QStringList, readings);
    QFETCH(QString, fires);
    LimitRule rule(LimitRule::Direction(direction), threshold, hysteresis);
    QString fired;
    for (const QString &reading : qAsConst(readings)) {
        const QString text = reading.section(QLatin1Char(' '), 0, 0);
        const QString unit = reading.section(QLatin1Char(' '), 1, 1);
        // Stays infinite for "OL", which is not parsed. Other texts replace it with the value in
        // the base unit, so "100.1" with "mA" becomes 0.1001.
        double value = std::numeric_limits<double>::infinity();
        QString base;
        if (text != QLatin1String("OL"))
            QVERIFY(SiUnit::parseQuantity(text + unit, &value, &base));
        // The rule gets the value and also the text and unit as displayed, since the binary value
        // alone cannot settle a case such as 5.1 - 0.2.
        fired += rule.crosses(value, text, unit) ? QLatin1Char('x') : QLatin1Char('.');
    }
    QCOMPARE(fired, fires);
}

QTEST_GUILESS_MAIN(tst_LimitRule)
#include "tst_LimitRule.moc"
