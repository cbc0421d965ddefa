// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the chart's computations: ranges, zero line, pixel offsets and grid divisions.
#include "ChartFixture.h"
#include "ChartLine.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// Counts up like the plain description of the search, for comparison with the closed form.
double countUpMultipleOf50(double step, double minimum)
{
    // step must be positive, or the loop would never end. With 0.4 and a minimum of 80, the
    // products are 20, 40, 60 and 80, so the answer is 200.
    double m = 50.0;
    while (m * step < minimum)
        m += 50.0;
    return m;
}
} // namespace

// Checks the numbers behind the drawing by calling the chart's computing steps directly, mostly
// without a paint. The usual path is to append values, reset the view range, compute the ranges or
// the whole layout, and then the grid, which builds on the scales found before it. Most charts
// have a plot of 400 x 200 pixels, so the expected values can be worked out by hand. The division
// searches are static functions and are also tried alone, against tables and against a plain
// counting loop. The last tests cover values and sizes that leave nothing sensible to divide, and
// clearing a zoomed chart.
class TestDMMChartLayout : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void ranges_data();
    void ranges();
    void autoPrefixMilli();
    void pixelOffsets();
    void xDivisions_data();
    void xDivisions();
    void xDivisionPointsFor_data();
    void xDivisionPointsFor();
    void yDivisionStepFor_data();
    void yDivisionStepFor();
    void multiplesMatchCountingUp();
    void yDivisionCounts();
    void degenerateValuesEndTheSearch_data();
    void degenerateValuesEndTheSearch();
    void clearWhileZoomedLeavesTheZoom();
};

void TestDMMChartLayout::initialState()
{
    DMMChart chart;
    QCOMPARE(chart.lines().size(), 1);
    QCOMPARE(chart.lines().first()->color(), QColor(250, 150, 0, 255));
    // Other tests rely on these defaults: they add 80 pixels to each side of the plot size to get
    // the widget size.
    QCOMPARE(chart.leftMargin(), 60);
    QCOMPARE(chart.rightMargin(), 20);
    QCOMPARE(chart.topMargin(), 40);
    QCOMPARE(chart.bottomMargin(), 40);
    QVERIFY(!chart.autoPrefix());
    QVERIFY(!chart.zoomed());
    QVERIFY(!chart.selecting());
    // Axes and series start out dirty so that the first paint draws them, while there is no
    // selection or indicator to draw yet.
    QVERIFY(chart.axesDirty());
    QVERIFY(chart.seriesDirty());
    QVERIFY(!chart.selectionDirty());
    QVERIFY(!chart.indicatorDirty());
    QCOMPARE(chart.cursorIndex(), -1);
    QVERIFY(!chart.hasData());
    // Without tracking, Qt sends mouse moves only while a button is held, and hovering would have
    // no effect.
    QVERIFY(chart.testAttribute(Qt::WA_MouseTracking));
    QCOMPARE(chart.backgroundColor(), QColor(Qt::white));
    QCOMPARE(chart.indicatorColor(), QColor(0, 100, 250, 255));
}

void TestDMMChartLayout::ranges_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<bool>("autoPrefix");
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");
    QTest::addColumn<QString>("prefix");
    // The distance the plot height stands for. It reaches to zero even if the values do not: 1 to
    // 3 gives 3, not 2.
    QTest::addColumn<double>("span");
    // Zero line relative to the plot's top.
    QTest::addColumn<int>("zeroFromTop");

    // The plot is 400 x 200 pixels, so the bottom row is 199 below the top.
    QTest::newRow("equal positive")
        << QVector<double>{3.3, 3.3, 3.3} << false << 3.3 << 3.3 << " " << 3.3 << 199;
    // With all values below zero, the zero line is the top row and the span runs from -3.3 up to
    // 0.
    QTest::newRow("equal negative")
        << QVector<double>{-3.3, -3.3} << false << -3.3 << -3.3 << " " << 3.3 << 0;
    QTest::newRow("all zero") << QVector<double>{0.0, 0.0} << false << -1.0 << 1.0 << " " << 2.0
                              << 100;
    // Without a usable value the range falls back to -1 to 1, so the scale never divides by a span
    // of zero and the zero line lies in the middle.
    QTest::newRow("empty") << QVector<double>{} << false << -1.0 << 1.0 << " " << 2.0 << 100;
    QTest::newRow("empty, auto prefix")
        << QVector<double>{} << true << -1.0 << 1.0 << " " << 2.0 << 100;
    // 200 pixels over a span of 8 are 25 per unit, so zero lies 6 * 25 = 150 pixels below the top.
    QTest::newRow("mixed signs") << QVector<double>{-2.0, 6.0, 1.0} << false << -2.0 << 6.0 << " "
                                 << 8.0 << 150;
    // The limits are written as products because they are compared exactly, and a product may
    // differ from 0.7 in its last digit. The zero line is 116.67 cut down to 116.
    QTest::newRow("kilo from the span") << QVector<double>{-500.0, 700.0} << true << -500.0 * 0.001
                                        << 700.0 * 0.001 << "k" << 1.2 << int(200 / 1.2 * 0.7);
    QTest::newRow("non-finite values ignored")
        << QVector<double>{notANumber, 1.0, infinity, 3.0, -infinity, 2.0} << false << 1.0 << 3.0
        << " " << 3.0 << 199;
    QTest::newRow("only non-finite")
        << QVector<double>{notANumber, infinity} << false << -1.0 << 1.0 << " " << 2.0 << 100;
}

void TestDMMChartLayout::ranges()
{
    QFETCH(QVector<double>, values);
    QFETCH(bool, autoPrefix);
    QFETCH(double, yMin);
    QFETCH(double, yMax);
    QFETCH(QString, prefix);
    QFETCH(double, span);
    QFETCH(int, zeroFromTop);

    DMMChart chart;
    showWithPlot(chart, 400, 200);
    appendValues(chart, values);
    chart.setAutoPrefix(autoPrefix);
    // The view must cover the appended points before the ranges are computed from it.
    chart.resetViewRange();
    chart.computeRanges();

    // On failure 17 digits are printed, enough to tell any two doubles apart.
    QVERIFY2(sameDouble(chart.yMin(), yMin), qPrintable(QString::number(chart.yMin(), 'g', 17)));
    QVERIFY2(sameDouble(chart.yMax(), yMax), qPrintable(QString::number(chart.yMax(), 'g', 17)));
    QCOMPARE(chart.prefix(), prefix);
    QCOMPARE(chart.yPixelsPerUnit(), 200 / span);
    QCOMPARE(chart.zeroLine() - chart.plotRect().top(), zeroFromTop);
    // Non-finite values count as points here: six values, three of them finite, still give 400 /
    // 6. An empty chart has a step of 0.
    QCOMPARE(chart.xStep(), values.isEmpty() ? 0.0 : 400.0 / values.size());
}

void TestDMMChartLayout::autoPrefixMilli()
{
    DMMChart chart;
    showWithPlot(chart, 400, 200);
    appendValues(chart, {0.001, 0.002, 0.004, 0.003});
    chart.setAutoPrefix(true);
    chart.resetViewRange();
    chart.computeRanges();
    QCOMPARE(chart.prefix(), QStringLiteral("m"));
    // Compared with == because QCOMPARE would accept a plain 1000. The tiny excess carries over to
    // the maximum, where 0.004 becomes 4.000000000000001.
    QVERIFY(chart.prefixScale() == 1000.0000000000001);
    QVERIFY(chart.yMax() == 4.000000000000001);
    QCOMPARE(chart.zeroLine(), chart.plotRect().bottom());
}

void TestDMMChartLayout::pixelOffsets()
{
    DMMChart chart;
    showWithPlot(chart, 400, 200);
    // Seven points take seven steps, not six, so the last one lies at 343, a full step before the
    // right edge at 400.
    appendValues(chart, QVector<double>(7, 1.0));
    chart.resetViewRange();
    chart.prepareLayout();
    // 400 / 7 = 57.14 pixels per point, rounded to the nearest pixel.
    QCOMPARE(chart.lines().first()->pixelOffsets(), (QVector<int>{0, 57, 114, 171, 229, 286, 343}));
    // The line must hold the same scales as the chart, since its offsets were computed with them.
    QCOMPARE(chart.lines().first()->xStep(), chart.xStep());
    QCOMPARE(chart.lines().first()->yScale(), chart.yPixelsPerUnit());
}

void TestDMMChartLayout::xDivisions_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("xStep");
    QTest::addColumn<int>("divisionPoints");
    QTest::addColumn<double>("divisionPixels");
    QTest::addColumn<int>("divisionCount");

    // 400 / 10 is 40 pixels per point. Two points make the 80 pixels a division needs, and 400 /
    // 80 gives 5 divisions.
    QTest::newRow("10 points") << 10 << 40.0 << 2 << 80.0 << 5;
    QTest::newRow("1000 points") << 1000 << 0.4 << 200 << 80.0 << 5;
    // A single point already has a step of 400 pixels, so one division fills the plot.
    QTest::newRow("1 point") << 1 << 400.0 << 1 << 400.0 << 1;
}

void TestDMMChartLayout::xDivisions()
{
    QFETCH(int, points);
    QFETCH(double, xStep);
    QFETCH(int, divisionPoints);
    QFETCH(double, divisionPixels);
    QFETCH(int, divisionCount);

    DMMChart chart;
    showWithPlot(chart, 400, 200);
    appendValues(chart, QVector<double>(points, 2.0));
    chart.resetViewRange();
    chart.prepareLayout();
    // Must follow prepareLayout, because the divisions are derived from the step per point.
    chart.computeGrid();
    QCOMPARE(chart.xStep(), xStep);
    QCOMPARE(chart.xDivisionPoints(), divisionPoints);
    QCOMPARE(chart.xDivisionPixels(), divisionPixels);
    QCOMPARE(chart.xDivisionCount(), divisionCount);
}

void TestDMMChartLayout::xDivisionPointsFor_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("expected");

    QTest::newRow("40 px") << 40.0 << 2;
    QTest::newRow("exactly 80 px") << 80.0 << 1;
    // Four points would span 68 pixels, too few; five span 85.
    QTest::newRow("17 px") << 17.0 << 5;
    QTest::newRow("2 px") << 2.0 << 40;
    QTest::newRow("0.4 px") << 0.4 << 200;
    QTest::newRow("0.001 px") << 0.001 << 80000;
    // 0 stands for no divisions. It is the answer to every step that is not a positive finite
    // number.
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("negative") << -3.0 << 0;
    QTest::newRow("NaN") << notANumber << 0;
    QTest::newRow("infinity") << infinity << 0;
    // 80 / 1e-12 is 8e13 points, more than an int can hold, so the result is 0 as well.
    QTest::newRow("beyond int") << 1e-12 << 0;
}

void TestDMMChartLayout::xDivisionPointsFor()
{
    QFETCH(double, step);
    QFETCH(int, expected);
    QCOMPARE(DMMChart::xDivisionPointsFor(step, 80.0), expected);
}

void TestDMMChartLayout::yDivisionStepFor_data()
{
    QTest::addColumn<double>("pixelsPerUnit");
    QTest::addColumn<double>("expected");

    QTest::newRow("100 px gives 0.3") << 100.0 << 0.3;
    QTest::newRow("37.5 px gives 0.8") << 37.5 << 0.8;
    // 50 would give only 25 pixels. The next candidate is 100 with 50 pixels, although 60 would
    // already reach the minimum of 30.
    QTest::newRow("0.5 px gives 100") << 0.5 << 100.0;
    QTest::newRow("30 px gives 1") << 30.0 << 1.0;
    QTest::newRow("3e13 px gives 1e-12") << 3e13 << 1e-12;
    QTest::newRow("1e9 px gives 1e-7") << 1e9 << 1e-7;
    // Below 50 the choice is finer: 40 * 0.75 is exactly 30 pixels.
    QTest::newRow("0.75 px gives 40") << 0.75 << 40.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("negative") << -25.0 << 0.0;
    QTest::newRow("NaN") << notANumber << 0.0;
    QTest::newRow("infinity") << infinity << 0.0;
}

void TestDMMChartLayout::yDivisionStepFor()
{
    QFETCH(double, pixelsPerUnit);
    QFETCH(double, expected);
    QCOMPARE(DMMChart::yDivisionStepFor(pixelsPerUnit, 30.0), expected);
}

void TestDMMChartLayout::multiplesMatchCountingUp()
{
    // Steps whose products fall on and beside the 50-multiples.
    for (double step = 0.0013; step < 0.8; step *= 1.037) {
        // Below 0.8 the answers are 100 or more, where counting in fifties applies; at 2 pixels
        // the answer is 40, which the loop could never give. The factor 1.0 turns the int into a
        // double, since QCOMPARE needs equal types.
        QCOMPARE(DMMChart::xDivisionPointsFor(step, 80.0) * 1.0, countUpMultipleOf50(step, 80.0));
        QCOMPARE(DMMChart::yDivisionStepFor(step / 2, 30.0), countUpMultipleOf50(step / 2, 30.0));
    }
    // Here 80 / step is itself a multiple of 50: 100, 200, 250, 500 and 800. A rounding error in
    // the closed form would push the result on to the next multiple.
    for (double exact : {0.8, 0.4, 0.32, 0.16, 0.1}) {
        QCOMPARE(DMMChart::xDivisionPointsFor(exact / 1.0, 80.0) * 1.0,
                 countUpMultipleOf50(exact, 80.0));
    }
    // A tiny positive step must end at once, not count up for ages.
    const double huge = DMMChart::yDivisionStepFor(1e-300, 30.0);
    // The answer is near 30 / 1e-300 = 3e301, far too large for an int but still a finite double.
    // The check after it allows for rounding in the product.
    QVERIFY(std::isfinite(huge));
    QVERIFY(huge * 1e-300 >= 30.0 * (1 - 1e-12));
}

void TestDMMChartLayout::yDivisionCounts()
{
    DMMChart chart;
    showWithPlot(chart, 400, 200);
    appendValues(chart, {-2.0, 6.0});
    chart.resetViewRange();
    chart.prepareLayout();
    chart.computeGrid();
    // 25 pixels per unit: a step of 2 is the first 30 pixels apart.
    QCOMPARE(chart.yDivisionStep(), 2.0);
    QCOMPARE(chart.yDivisionPixels(), 50.0);
    // Steps of 2 fit three times between 0 and 6, and once between 0 and -2.
    QCOMPARE(chart.yDivisionsUp(), 3);
    QCOMPARE(chart.yDivisionsDown(), 1);
    QVERIFY(chart.hasYGrid());

    // Emptying the chart first keeps the old values of -2 and 6 out of the second range.
    chart.clearData();
    appendValues(chart, {-4.0, -1.0});
    chart.resetViewRange();
    chart.prepareLayout();
    chart.computeGrid();
    // 50 pixels per unit: 0.8 is the first step 30 pixels apart.
    QCOMPARE(chart.yDivisionStep(), 0.8);
    // All values are negative, so zero is the top of the range, and 4 / 0.8 gives five steps, all
    // of them downwards.
    QCOMPARE(chart.yDivisionsUp(), 0);
    QCOMPARE(chart.yDivisionsDown(), 5);
}

void TestDMMChartLayout::degenerateValuesEndTheSearch_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<bool>("autoPrefix");
    QTest::addColumn<QSize>("plotSize");
    QTest::addColumn<bool>("yGrid");

    // The difference of 2e308 is beyond the largest double and becomes infinite, so there is no
    // scale to build a grid on.
    QTest::newRow("huge of both signs")
        << QVector<double>{1e308, -1e308} << false << QSize(400, 200) << false;
    QTest::newRow("huge, auto prefix")
        << QVector<double>{1e308, -1e308} << true << QSize(400, 200) << false;
    // 200 / 1e-320 overflows to infinity, and for an infinite scale the division step is 0.
    QTest::newRow("subnormal span")
        << QVector<double>{0.0, 1e-320} << false << QSize(400, 200) << false;
    QTest::newRow("subnormal, auto prefix")
        << QVector<double>{0.0, 1e-320, notANumber} << true << QSize(400, 200) << false;
    QTest::newRow("plot without height")
        << QVector<double>{1.0, 2.0} << false << QSize(400, -10) << false;
    // The horizontal grid lines depend on the height alone, so they are still computed although
    // there is no plot to draw them in.
    QTest::newRow("plot without width")
        << QVector<double>{1.0, 2.0} << false << QSize(-30, 200) << true;
    QTest::newRow("plot of zero size")
        << QVector<double>{1.0, 2.0} << false << QSize(0, 0) << false;
}

void TestDMMChartLayout::degenerateValuesEndTheSearch()
{
    QFETCH(QVector<double>, values);
    QFETCH(bool, autoPrefix);
    QFETCH(QSize, plotSize);
    QFETCH(bool, yGrid);

    DMMChart chart;
    // 80 is the sum of the default margins in each direction, so a plot height of -10 stands for a
    // widget 70 pixels high.
    chart.resize(plotSize.width() + 80, plotSize.height() + 80);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    appendValues(chart, values);
    chart.setAutoPrefix(autoPrefix);
    chart.resetViewRange();
    chart.prepareLayout();
    chart.computeGrid();
    QCOMPARE(chart.hasYGrid(), yGrid);
    // A count of zero is fine for such values, but a negative one would not be.
    QVERIFY(chart.xDivisionCount() >= 0);
    QVERIFY(chart.yDivisionsUp() >= 0 && chart.yDivisionsDown() >= 0);
    QCOMPARE(chart.hasPlot(), plotSize.width() > 0 && plotSize.height() > 0);

    // Drawing the same state must neither hang nor trip the sanitizers.
    chart.update();
    const QImage image = paintChart(chart);
    QCOMPARE(image.size(), chart.size());
}

void TestDMMChartLayout::clearWhileZoomedLeavesTheZoom()
{
    DMMChart chart;
    showWithPlot(chart, 400, 200);
    appendValues(chart, {1, 2, 3, 4, 5, 6, 7, 8});
    paintChart(chart);
    // The eight points are 50 pixels apart, so the drag from 100 to 300 reaches from point 2 to
    // point 6.
    drag(chart, inPlot(chart, 100, 10), inPlot(chart, 300, 150));
    QVERIFY(chart.zoomed());

    chart.clearData();
    QVERIFY(!chart.zoomed());
    QVERIFY(!chart.hasData());
    QCOMPARE(chart.viewStart(), 0);
    // The end is inclusive, so -1 after a start of 0 means an empty view, while a single point
    // gives 0 to 0 below.
    QCOMPARE(chart.viewEnd(), -1);
    QVERIFY(chart.lines().first()->pixelOffsets().isEmpty());

    // The first value after clearing must show in a fresh view, not in what is left of the zoomed
    // one.
    appendValues(chart, {5});
    paintChart(chart);
    QCOMPARE(chart.viewStart(), 0);
    QCOMPARE(chart.viewEnd(), 0);
}

QTEST_MAIN(TestDMMChartLayout)
#include "tst_DMMChartLayout.moc"
