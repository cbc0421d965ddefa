// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of a series of values taken over whole against the same values appended one by one.
#include "MinMaxBlocks.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <random>

// Builds two containers from the same values and requires the same answers from both. One gets
// them singly and serves as the reference; the other gets a whole vector moved in, either while
// empty or after some single appends. Random index ranges then compare extremes, breaks and
// statistics, and a last pass compares the stored values.
class TestMinMaxBlocks : public QObject
{
    Q_OBJECT

private slots:
    void wholeSeriesAnswersAsSingleAppends_data();
    void wholeSeriesAnswersAsSingleAppends();
};

void TestMinMaxBlocks::wholeSeriesAnswersAsSingleAppends_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("count");
    // Into an empty series the array is taken over; after values it is appended to them.
    QTest::newRow("empty, within a block") << 0 << 7;
    QTest::newRow("empty, many large blocks") << 0 << 5000;
    QTest::newRow("after values") << 300 << 1000;
}

void TestMinMaxBlocks::wholeSeriesAnswersAsSingleAppends()
{
    QFETCH(int, before);
    QFETCH(int, count);
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> value(-50.0, 50.0);
    auto next = [&](int i) {
        // Overloads and sensor faults among the values: breaks, outside every extreme.
        if (i % 97 == 5)
            return std::numeric_limits<double>::quiet_NaN();
        // The sign alternates with the index: 7 is odd and gives plus infinity, 138 is even and
        // gives minus infinity.
        if (i % 131 == 7)
            return i % 2 ? std::numeric_limits<double>::infinity()
                         : -std::numeric_limits<double>::infinity();
        // Ordinary values lie between 999950 and 1000050, so the 0 that the results start from
        // below cannot pass for one of them.
        return 1e6 + value(random);
    };
    MinMaxBlocks single;
    MinMaxBlocks whole;
    QVector<double> series;
    for (int i = 0; i < before; ++i) {
        // Drawn once and given to both, because a second call would advance the generator and
        // return another value.
        const double v = next(i);
        single.append(v);
        whole.append(v);
    }
    for (int i = before; i < before + count; ++i) {
        const double v = next(i);
        single.append(v);
        series.append(v);
    }
    whole.append(std::move(series));
    // The vector must be left empty in both cases, whether its array was taken over or its values
    // were appended.
    QVERIFY(series.isEmpty());
    QCOMPARE(whole.size(), single.size());

    std::uniform_int_distribution<int> index(0, single.size() - 1);
    for (int query = 0; query < 500; ++query) {
        int first = index(random);
        int last = index(random);
        if (first > last)
            std::swap(first, last);
        // The first query spans the whole series, which random bounds might never do; both bounds
        // are inclusive.
        if (query == 0) {
            first = 0;
            last = single.size() - 1;
        }
        double singleMin = 0;
        double singleMax = 0;
        double wholeMin = 0;
        double wholeMax = 0;
        QCOMPARE(whole.minMax(first, last, &wholeMin, &wholeMax),
                 single.minMax(first, last, &singleMin, &singleMax));
        QCOMPARE(wholeMin, singleMin);
        QCOMPARE(wholeMax, singleMax);
        QCOMPARE(whole.nextBreak(first), single.nextBreak(first));
        QCOMPARE(whole.breakCount(first, last), single.breakCount(first, last));
        const RunningStats a = whole.stats(first, last);
        const RunningStats b = single.stats(first, last);
        QCOMPARE(a.count(), b.count());
        // Bit for bit: the same additions in the same order.
        QCOMPARE(a.mean(), b.mean());
        QCOMPARE(a.standardDeviation(), b.standardDeviation());
        QCOMPARE(a.minimum(), b.minimum());
        QCOMPARE(a.maximum(), b.maximum());
    }
    for (int i = 0; i < single.size(); ++i) {
        const double a = whole.at(i);
        const double b = single.at(i);
        // NaN is unequal to itself, so a pair of NaNs needs its own test; infinities compare equal
        // when their signs match.
        QVERIFY(a == b || (std::isnan(a) && std::isnan(b)));
    }
}

// Nothing here needs an event loop or widgets, so no application object is created.
QTEST_APPLESS_MAIN(TestMinMaxBlocks)
#include "tst_MinMaxBlocks.moc"
