// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the SI prefix table and the prefix choice.
#include "pickUnitPrefix.h"
#include "unitPrefixes.h"

#include <QTest>
#include <cmath>
#include <limits>

// Pins the prefix table entry by entry, then checks pickUnitPrefix row by row for the value it
// returns and for the scale and symbol it writes through its pointers. The pick_data() rows refer
// to table entries by index, so they rely on the order that table() fixes. Zero has a test of its
// own, because there the scale must stay as the caller left it.
class TestPickUnitPrefix : public QObject
{
    Q_OBJECT

private slots:
    void table();
    void pick_data();
    void pick();
    void zeroLeavesScale();
};

void TestPickUnitPrefix::table()
{
    // Order matters: indices 3 and 4 share 1e3 as "k" and "K", and indices 5 and 6 share 1.0 as a
    // blank and an empty string, so only the index tells them apart.
    const QStringList symbols = {"T", "G", "M", "k", "K", " ", "", "m", "u", "n", "p"};
    const QList<double> multipliers = {1e12, 1e9, 1e6, 1e3, 1e3, 1.0, 1.0, 1e-3, 1e-6, 1e-9, 1e-12};
    QCOMPARE(unitPrefixes.size(), 11);
    for (int i = 0; i < unitPrefixes.size(); ++i) {
        QCOMPARE(unitPrefixes.at(i).symbol, symbols.at(i));
        // Compared with ==, since QCOMPARE on doubles allows a small relative difference.
        QVERIFY(unitPrefixes.at(i).multiplier == multipliers.at(i));
    }
}

void TestPickUnitPrefix::pick_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("result");

    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();

    QTest::newRow("1000 takes k") << 1000.0 << 0 << -1 << -1 << "k" << 0.001 << 1.0;
    QTest::newRow("999.999 stays plain") << 999.999 << 0 << -1 << -1 << " " << 1.0 << 999.999;
    // The scale's last digit is part of the expectation: pick() compares exactly, so a scale of
    // 1000.0 would fail here.
    QTest::newRow("0.5 milli, inexact scale")
        << 0.5 << 0 << -1 << -1 << "m" << 1000.0000000000001 << 500.00000000000006;
    QTest::newRow("negative keeps sign") << -2500.0 << 0 << -1 << -1 << "k" << 0.001 << -2.5;
    QTest::newRow("1e12 tera") << 1e12 << 0 << -1 << -1 << "T" << 1e-12 << 1.0;
    QTest::newRow("below 1e12 giga") << 999e9 << 0 << -1 << -1 << "G" << 1e-9 << 1e-9 * 999e9;
    QTest::newRow("1e6 mega") << 1e6 << 0 << -1 << -1 << "M" << 1e-6 << 1.0;
    QTest::newRow("1 plain") << 1.0 << 0 << -1 << -1 << " " << 1.0 << 1.0;
    QTest::newRow("1e-3 milli") << 1e-3 << 0 << -1 << -1 << "m" << 1000.0000000000001
                                << 1e-3 * 1000.0000000000001;
    QTest::newRow("1e-6 micro") << 1e-6 << 0 << -1 << -1 << "u" << 1e-6 / (1e-6 * 1e-6)
                                << 1e-6 / (1e-6 * 1e-6) * 1e-6;
    QTest::newRow("1e-9 nano, exact 1e9") << 1e-9 << 0 << -1 << -1 << "n" << 1e9 << 1e9 * 1e-9;
    QTest::newRow("just below 1e-9 pico")
        << 9.99e-10 << 0 << -1 << -1 << "p" << 1e12 << 1e12 * 9.99e-10;
    QTest::newRow("5e-13 below table") << 5e-13 << 0 << -1 << -1 << "p" << 1e12 << 1e12 * 5e-13;
    QTest::newRow("NaN picks pico") << notANumber << 0 << -1 << -1 << "p" << 1e12 << notANumber;
    QTest::newRow("infinity tera") << infinity << 0 << -1 << -1 << "T" << 1e-12 << infinity;
    QTest::newRow("first 4 gives K") << 1000.0 << 0 << 4 << -1 << "K" << 0.001 << 1.0;
    QTest::newRow("first 6 gives empty") << 5.0 << 0 << 6 << -1 << "" << 1.0 << 5.0;
    // 1000 alone gives index 3, "k"; one step on is index 4, "K", with the same scale.
    QTest::newRow("shift 1 gives K") << 1000.0 << 1 << -1 << -1 << "K" << 0.001 << 1.0;
    // 3 - 20 = -17 is held at index 0; in the next row 3 + 20 = 23 is held at index 10.
    QTest::newRow("shift -20 clamps to T")
        << 1000.0 << -20 << -1 << -1 << "T" << 1e-12 << 1e-12 * 1000.0;
    QTest::newRow("shift 20 clamps to p") << 1000.0 << 20 << -1 << -1 << "p" << 1e12 << 1e15;
    // Nothing up to index 3 fits 5, and the entry expected is the one after last: index 4, "K",
    // giving 0.005.
    QTest::newRow("last bounds the search") << 5.0 << 0 << -1 << 3 << "K" << 0.001 << 0.001 * 5.0;
    QTest::newRow("last beyond table") << 5.0 << 0 << -1 << 40 << " " << 1.0 << 5.0;
    // With first beyond last the expected entry is first itself, index 5, so 5e6 stays unscaled.
    QTest::newRow("first after last") << 5e6 << 0 << 5 << 2 << " " << 1.0 << 5e6;
}

void TestPickUnitPrefix::pick()
{
    QFETCH(double, value);
    QFETCH(int, shift);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, symbol);
    QFETCH(double, scale);
    QFETCH(double, result);

    // No row expects -7.0 or "unset", so an output that is never written fails the comparison.
    double gotScale = -7.0;
    QString gotSymbol = QStringLiteral("unset");
    const double got = pickUnitPrefix(value, &gotScale, &gotSymbol, shift, first, last);
    QCOMPARE(gotSymbol, symbol);
    QVERIFY2(gotScale == scale, qPrintable(QString::number(gotScale, 'g', 17)));
    // NaN is unequal even to itself, so a pair of NaNs has to be accepted separately.
    QVERIFY2((std::isnan(got) && std::isnan(result)) || got == result,
             qPrintable(QString::number(got, 'g', 17)));
}

void TestPickUnitPrefix::zeroLeavesScale()
{
    double scale = 42.0;
    QString symbol = QStringLiteral("x");
    QCOMPARE(pickUnitPrefix(0.0, &scale, &symbol), 0.0);
    QCOMPARE(symbol, QStringLiteral(" "));
    QCOMPARE(scale, 42.0);
    // Negative zero equals 0.0 in the comparison, so its sign is not checked.
    QCOMPARE(pickUnitPrefix(-0.0, &scale, &symbol), 0.0);
    QCOMPARE(scale, 42.0);
}

QTEST_GUILESS_MAIN(TestPickUnitPrefix)
#include "tst_pickUnitPrefix.moc"
