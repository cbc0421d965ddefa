// SPDX-License-Identifier: GPL-3.0-or-later
// The time axis: points placed by their time stamps, pauses drawn as breaks, labels chosen for
// the span; off, the chart is the one it always was.
#include "ChartFixture.h"
#include "TimeAxis.h"

#include <QtTest>
#include <cmath>

class tst_TimeAxis : public QObject
{
    Q_OBJECT

private slots:
    void medianInterval_data();
    void medianInterval();
    void labelFormat_data();
    void labelFormat();
    void pauseIsABreak_data();
    void pauseIsABreak();
    void subMinuteSpanHasMillisecondLabels();
    void hoverAndZoomFollowTheTimes();
    void offLeavesTheChartUnchanged();
    void hoverShowsMilliseconds();
};

namespace {

const QDateTime origin(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC);

ChartPoint *pointAt(double value, qint64 msecs)
{
    return new ChartPoint(value, QString::number(value), origin.addMSecs(msecs),
                          QStringLiteral("DCV"), QStringLiteral("V"));
}

// Two runs of count readings 100 ms apart with a 40 s pause between them.
QVector<qint64> twoRuns(int count)
{
    QVector<qint64> times;
    for (int i = 0; i < count; ++i)
        times.append(i * 100);
    for (int i = 0; i < count; ++i)
        times.append((count - 1) * 100 + 40000 + i * 100);
    return times;
}

void appendTimed(DMMChart &chart, const QVector<qint64> &times)
{
    for (int i = 0; i < times.size(); ++i)
        chart.appendPoint(pointAt(std::sin(i / 3.0) + 2.0, times.at(i)), 0);
}

// The vertices of the line as drawn, reduced or with every point.
QVector<QPolygon> polylinesOf(DMMChart &chart, bool reduced)
{
    paintChart(chart);
    return chart.linePolylines(chart.lines().first(), reduced);
}

} // namespace

void tst_TimeAxis::medianInterval_data()
{
    QTest::addColumn<QVector<qint64>>("times");
    QTest::addColumn<qint64>("median");
    QTest::newRow("none") << QVector<qint64>{} << qint64(0);
    QTest::newRow("one reading") << QVector<qint64>{5} << qint64(0);
    QTest::newRow("steady 100 ms") << QVector<qint64>{0, 100, 200, 300} << qint64(100);
    QTest::newRow("a 40 s pause") << twoRuns(10) << qint64(100);
    // Two intervals: the longer, so a lone pause never makes itself a break.
    QTest::newRow("two intervals") << QVector<qint64>{0, 100, 40100} << qint64(40000);
    // Whole-second stamps at ten readings a second: equal stamps do not count.
    QTest::newRow("whole seconds")
        << QVector<qint64>{0, 0, 0, 1000, 1000, 1000, 2000, 2000} << qint64(1000);
    QTest::newRow("all equal") << QVector<qint64>{7, 7, 7} << qint64(0);
}

void tst_TimeAxis::medianInterval()
{
    QFETCH(QVector<qint64>, times);
    QFETCH(qint64, median);
    QCOMPARE(TimeAxis::medianInterval(times, 0, times.size() - 1), median);
}

void tst_TimeAxis::labelFormat_data()
{
    const qint64 s = 1000;
    QTest::addColumn<qint64>("span");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<QString>("format");
    QTest::newRow("2 s, 200 ms") << 2 * s << qint64(200) << "yy-MM-dd\nhh:mm:ss.zzz";
    QTest::newRow("50 s, 5 s") << 50 * s << 5 * s << "yy-MM-dd\nhh:mm:ss.zzz";
    QTest::newRow("10 min, 1 min") << 600 * s << 60 * s << "yy-MM-dd\nhh:mm:ss";
    QTest::newRow("1 h, 30 s") << 3600 * s << 30 * s << "yy-MM-dd\nhh:mm:ss";
    QTest::newRow("5 h, 1 h") << 5 * 3600 * s << 3600 * s << "yy-MM-dd\nhh:mm";
    QTest::newRow("3 days, 6 h") << 3 * 86400 * s << 6 * 3600 * s << "yy-MM-dd\nhh:mm";
    QTest::newRow("20 days, 2 days") << 20 * 86400 * s << 2 * 86400 * s << "yy-MM-dd";
}

void tst_TimeAxis::labelFormat()
{
    QFETCH(qint64, span);
    QFETCH(qint64, step);
    QFETCH(QString, format);
    QCOMPARE(TimeAxis::labelFormat(span, step), format);
}

void tst_TimeAxis::pauseIsABreak_data()
{
    QTest::addColumn<int>("perRun");
    QTest::newRow("20 a run") << 20;
    // Many points to a pixel column: the reduced drawing takes over.
    QTest::newRow("5000 a run") << 5000;
}

void tst_TimeAxis::pauseIsABreak()
{
    QFETCH(int, perRun);
    DMMChart chart;
    const QVector<qint64> times = twoRuns(perRun);
    appendTimed(chart, times);
    showWithPlot(chart, 600, 300);
    const QImage byNumber = paintChart(chart);
    chart.setTimeAxis(true);
    const QImage byTime = paintChart(chart);
    QVERIFY(byTime != byNumber);

    const TimeAxis *axis = chart.timePlacement();
    QVERIFY(axis);
    QCOMPARE(axis->median(), qint64(100));
    QCOMPARE(axis->breaks(), QVector<int>{perRun});
    // Placed by time: the first point at the left edge, the last at the right, the rest in
    // proportion to their times.
    const double perMs = (chart.plotRect().width() - 1) / double(times.last());
    for (int i : {0, perRun / 2, perRun - 1, perRun, times.size() - 1})
        QVERIFY2(std::fabs(axis->offsetOf(i) - times.at(i) * perMs) < 1e-6,
                 qPrintable(QString::number(i)));
    QCOMPARE(chart.lines().first()->pixelOffsetAt(times.size() - 1), chart.plotRect().width() - 1);

    // No segment across the pause: the line ends at the last point before it and starts
    // again at the first after it, with every point and reduced alike.
    const int left = chart.plotRect().left();
    const int before = chart.timePlacement()->column(perRun - 1, left);
    const int after = chart.timePlacement()->column(perRun, left);
    QVERIFY(after - before > 10);
    for (bool reduced : {false, true}) {
        const QVector<QPolygon> polylines = polylinesOf(chart, reduced);
        QCOMPARE(polylines.size(), 2);
        QCOMPARE(polylines.at(0).last().x(), before);
        QCOMPARE(polylines.at(1).first().x(), after);
    }
    // The gap's columns hold no line pixel; the axis is cut in the gap's middle.
    const QColor lineColor = chart.lines().first()->color();
    for (int x = before + 2; x < after - 1; ++x) {
        for (int y = chart.plotRect().top(); y < chart.plotRect().bottom() - 5; ++y)
            QVERIFY(byTime.pixelColor(x, y) != lineColor);
    }
    const int middle = (before + after) / 2;
    const int axisRow = chart.plotRect().bottom() + 1;
    QCOMPARE(byTime.pixelColor(middle, axisRow), chart.backgroundColor());
    QCOMPARE(byTime.pixelColor(before - 20, axisRow), QColor(Qt::black));
    // The reduced drawing sets the very pixels of the one with every point.
    chart.setColumnReduction(false);
    QCOMPARE(paintChart(chart), byTime);
}

void tst_TimeAxis::subMinuteSpanHasMillisecondLabels()
{
    DMMChart chart;
    QVector<qint64> times;
    for (int i = 0; i < 40; ++i)
        times.append(i * 100 + 37);
    appendTimed(chart, times);
    showWithPlot(chart, 600, 300);
    chart.setTimeAxis(true);
    paintChart(chart);
    const QVector<TimeTick> ticks = chart.timePlacement()->ticks(80.0);
    QVERIFY(ticks.size() >= 3);
    const QRegularExpression shape(QStringLiteral("^24-01-01\n10:00:0\\d\\.\\d00$"));
    for (int i = 0; i < ticks.size(); ++i) {
        const TimeTick &tick = ticks.at(i);
        QVERIFY2(shape.match(tick.label).hasMatch(), qPrintable(tick.label));
        // Round times inside the plot, far enough apart for their labels.
        QCOMPARE(tick.msecs % 100, 0);
        QVERIFY(tick.offset >= 0 && tick.offset < chart.plotRect().width());
        if (i > 0)
            QVERIFY(tick.offset - ticks.at(i - 1).offset >= 80);
    }
    QCOMPARE(ticks.first().label, QStringLiteral("24-01-01\n10:00:01.000"));

    // A longer span: whole seconds, then minutes.
    chart.clearData();
    appendTimed(chart, {0, 1000, 600000});
    paintChart(chart);
    QVERIFY(chart.timePlacement()->ticks(80.0).first().label.endsWith(":00"));
    QCOMPARE(chart.timePlacement()->ticks(80.0).first().label.count(QLatin1Char(':')), 2);
    appendTimed(chart, {5 * 3600000});
    paintChart(chart);
    QCOMPARE(chart.timePlacement()->ticks(80.0).first().label.count(QLatin1Char(':')), 1);
}

void tst_TimeAxis::hoverAndZoomFollowTheTimes()
{
    DMMChart chart;
    const QVector<qint64> times = twoRuns(20);
    appendTimed(chart, times);
    showWithPlot(chart, 600, 300);
    chart.setTimeAxis(true);
    paintChart(chart);
    const int left = chart.plotRect().left();
    // Inside the pause, nearer its end: the first point after it.
    const int after = chart.timePlacement()->column(20, left) - left;
    hover(chart, inPlot(chart, after - 10, 100));
    QCOMPARE(chart.cursorIndex(), 20);
    hover(chart, inPlot(chart, 0, 100));
    QCOMPARE(chart.cursorIndex(), 0);

    // A drag over the second run only: the view holds its points, placed anew across the plot.
    drag(chart, inPlot(chart, after - 1, 10), inPlot(chart, chart.plotRect().width(), 200));
    paintChart(chart);
    QVERIFY(chart.zoomed());
    QCOMPARE(chart.viewStart(), 20);
    QCOMPARE(chart.viewEnd(), 39);
    QVERIFY(chart.timePlacement()->breaks().isEmpty());
    QCOMPARE(chart.lines().first()->pixelOffsetAt(19), chart.plotRect().width() - 1);
}

void tst_TimeAxis::offLeavesTheChartUnchanged()
{
    DMMChart plain;
    DMMChart toggled;
    for (DMMChart *chart : {&plain, &toggled}) {
        chart->setLeftMargin(88);
        chart->setBottomMargin(66);
        chart->setXTitle(QStringLiteral("Date/Time"));
        chart->setYTitle(QStringLiteral("Value"));
        appendTimed(*chart, twoRuns(300));
        showWithPlot(*chart, 700, 300);
    }
    const QImage expected = paintChart(plain);
    toggled.setTimeAxis(true);
    QVERIFY(paintChart(toggled) != expected);
    toggled.setTimeAxis(false);
    QCOMPARE(paintChart(toggled), expected);
    // And with the hover shown on either.
    for (DMMChart *chart : {&plain, &toggled})
        hover(*chart, inPlot(*chart, 350, 100));
    QCOMPARE(paintChart(toggled), paintChart(plain));
}

void tst_TimeAxis::hoverShowsMilliseconds()
{
    DMMChart chart;
    appendTimed(chart, {250, 1250, 2250});
    showWithPlot(chart, 600, 300);
    hover(chart, inPlot(chart, 0, 100));
    QCOMPARE(chart.cursorIndex(), 0);
    const QImage seconds = paintChart(chart);
    QCOMPARE(chart.lines().first()->pointAt(0)->displayText(),
             QStringLiteral("2024-01-01 10:00:00: DCV 2V"));
    chart.setShowMilliseconds(true);
    const QImage milliseconds = paintChart(chart);
    QVERIFY(milliseconds != seconds);
    QCOMPARE(chart.lines().first()->pointAt(0)->displayText(true),
             QStringLiteral("2024-01-01 10:00:00.250: DCV 2V"));
    // Only the description beside the cursor differs: above the plot.
    const QRect plot = chart.plotRect();
    QCOMPARE(milliseconds.copy(0, plot.top(), chart.width(), chart.height() - plot.top()),
             seconds.copy(0, plot.top(), chart.width(), chart.height() - plot.top()));
}

QTEST_MAIN(tst_TimeAxis)
#include "tst_TimeAxis.moc"
