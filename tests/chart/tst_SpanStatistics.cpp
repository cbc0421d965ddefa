// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics of a chart's recording and of its visible span, against the logger's.
#include "ChartFixture.h"
#include "Reading.h"
#include "ReadingStats.h"
#include "SiUnit.h"
#include "SpanStatistics.h"

#include <QtTest>
#include <limits>
#include <random>

class tst_SpanStatistics : public QObject
{
    Q_OBJECT

private slots:
    void spansAcrossBlocks_data();
    void spansAcrossBlocks();
    void zoomedSpanAgreesWithTheLogger();
};

namespace {

// 5 V with ±20 mV of noise and an overload now and then: a large offset, a small spread.
QVector<double> noisyFiveVolts(int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-0.02, 0.02);
    QVector<double> values;
    for (int i = 0; i < count; ++i)
        values.append(i % 97 == 13 ? std::numeric_limits<double>::infinity()
                                   : 5.0 + std::round(noise(random) * 1e4) / 1e4);
    return values;
}

// The logger's statistics of the values first to last, read as the logger reads them.
RunningStats loggerStats(const QVector<double> &values, int first, int last)
{
    ReadingStats stats;
    for (int i = first; i <= last; ++i) {
        Reading reading;
        reading.function = QStringLiteral("DCV");
        reading.unit = reading.baseUnit = QStringLiteral("V");
        reading.value = values.at(i);
        reading.msecsSinceEpoch = pointTime(i).toMSecsSinceEpoch();
        stats.add(reading);
    }
    // Overloads are no series of their own.
    return stats.series().isEmpty() ? RunningStats() : stats.series().first().values;
}

// Every figure as both programs show it, with its prefix and digits.
QStringList shown(const RunningStats &stats)
{
    return {QString::number(stats.count()), SiUnit::format(stats.minimum(), "V"),
            SiUnit::format(stats.maximum(), "V"), SiUnit::format(stats.mean(), "V"),
            SiUnit::format(stats.standardDeviation(), "V")};
}

} // namespace

void tst_SpanStatistics::spansAcrossBlocks_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("whole") << 0 << 1999;
    QTest::newRow("inside one block") << 3 << 9;
    QTest::newRow("one large block exactly") << 256 << 511;
    QTest::newRow("partial ends around large blocks") << 100 << 1800;
    QTest::newRow("one value") << 700 << 700;
    QTest::newRow("only an overload") << 13 << 13;
    QTest::newRow("past the end") << 1990 << 5000;
}

void tst_SpanStatistics::spansAcrossBlocks()
{
    QFETCH(int, first);
    QFETCH(int, last);
    const QVector<double> values = noisyFiveVolts(2000);
    DMMChart chart;
    appendValues(chart, values);
    const SpanStatistics span = SpanStatistics::of(*chart.lines().first(), first, last);
    const int end = qMin(last, values.size() - 1);
    int overloads = 0;
    for (int i = first; i <= end; ++i)
        overloads += std::isinf(values.at(i)) ? 1 : 0;
    QCOMPARE(span.overloads, overloads);
    QCOMPARE(span.readings(), end - first + 1);
    QCOMPARE(span.first, pointTime(first));
    QCOMPARE(span.last, pointTime(end));
    QCOMPARE(span.baseUnit, QStringLiteral("V"));
    const RunningStats expected = loggerStats(values, first, end);
    QCOMPARE(shown(span.values), shown(expected));
    QVERIFY(qAbs(span.values.mean() - expected.mean()) <= 1e-12);
    QVERIFY(qAbs(span.values.standardDeviation() - expected.standardDeviation()) <= 1e-12);
}

void tst_SpanStatistics::zoomedSpanAgreesWithTheLogger()
{
    const QVector<double> values = noisyFiveVolts(3000);
    DMMChart chart;
    appendValues(chart, values);
    showWithPlot(chart, 600, 300);
    paintChart(chart);

    // The whole recording: the very figures the logger computes, bit for bit.
    const SpanStatistics all = SpanStatistics::of(*chart.lines().first(), 0, values.size() - 1);
    const RunningStats logged = loggerStats(values, 0, values.size() - 1);
    QCOMPARE(all.values.mean(), logged.mean());
    QCOMPARE(all.values.standardDeviation(), logged.standardDeviation());

    drag(chart, inPlot(chart, 100, 10), inPlot(chart, 400, 200));
    QVERIFY(chart.zoomed());
    const SpanStatistics visible =
        SpanStatistics::of(*chart.lines().first(), chart.viewStart(), chart.viewEnd());
    QCOMPARE(visible.readings(), chart.viewEnd() - chart.viewStart() + 1);
    QCOMPARE(shown(visible.values), shown(loggerStats(values, chart.viewStart(), chart.viewEnd())));
}

QTEST_MAIN(tst_SpanStatistics)
#include "tst_SpanStatistics.moc"
