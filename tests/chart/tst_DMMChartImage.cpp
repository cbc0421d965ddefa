// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of what the chart draws: reduced polylines, breaks, labels, layers, small sizes, saving.
#include "ChartFixture.h"
#include "PolylineRasterizer.h"
#include "PolylineReducer.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace {

// Breaks are tried with NaN and with infinities of both signs, since each of them has to end a
// line.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// The seed is fixed, so a failure repeats on the next run, and a shorter walk is the start of a
// longer one.
QVector<double> randomWalk(int count)
{
    std::mt19937 random(7);
    std::normal_distribution<double> step(0.0, 1.0);
    QVector<double> values;
    double v = 0.0;
    for (int i = 0; i < count; ++i) {
        v += step(random);
        values.append(v);
    }
    return values;
}

// One period takes 2π / 0.0005, about 12566 points. 100000 points therefore hold nearly eight
// waves, while the noise of up to 0.3 gives each pixel column a spread of values to reduce.
QVector<double> noisySine(int count)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-0.3, 0.3);
    QVector<double> values;
    for (int i = 0; i < count; ++i)
        values.append(std::sin(i * 0.0005) * 5.0 + noise(random));
    return values;
}

// A flat series with lone one-point spikes up and down.
QVector<double> spikes(int count)
{
    QVector<double> values(count, 1.0);
    // The spikes stand at 37, 1034, 2031 and so on. 37 / 997 is 0, giving -30, and 1034 / 997 is
    // 1, giving 40, so down and up alternate. A reduction that dropped one vertex of a column
    // could lose a spike entirely.
    for (int i = 37; i < count; i += 997)
        values[i] = (i / 997) % 2 ? 40.0 : -30.0;
    return values;
}

// Rounds to steps of size, so that many consecutive vertices share a row.
QVector<double> quantized(QVector<double> values, double size)
{
    // The result counts steps and is not scaled back: with a size of 8, 13.0 becomes 2.0. The
    // chart fits its range to the values, so what matters is how few levels are left.
    for (double &v : values)
        v = std::round(v / size);
    return values;
}

// With a half period of 37, points 0 to 36 are 0 and points 37 to 73 are 1. halfPeriod must not be
// zero, because it divides the index.
QVector<double> squareWave(int count, int halfPeriod)
{
    QVector<double> values;
    for (int i = 0; i < count; ++i)
        values.append((i / halfPeriod) % 2 ? 1.0 : 0.0);
    return values;
}

// A walk whose sudden jumps join pixel columns by long steep segments.
QVector<double> walkWithJumps(int count)
{
    QVector<double> values = randomWalk(count);
    double offset = 0.0;
    for (int i = 0; i < count; ++i) {
        // The jumps come at 0, 389, 778 and 1167 as -90, +60, +60 and -90 again. The offset adds
        // up, so the series also climbs by 30 with each round of three jumps.
        if (i % 389 == 0)
            offset += (i / 389) % 3 ? 60.0 : -90.0;
        values[i] += offset;
    }
    return values;
}

// Breaks replace values and do not add any, so the count stays as asked. Index 50 becomes
// infinity, 663 NaN, 1276 infinity again; the walk goes on behind them as if they were not there.
QVector<double> walkWithBreaks(int count)
{
    QVector<double> values = randomWalk(count);
    for (int i = 50; i < count; i += 613)
        values[i] = (i / 613) % 2 ? notANumber : infinity;
    return values;
}

// An exact match with the default line colour, opaque alpha included. A blended shade at the edge
// of a line would not count.
bool isSeriesPixel(QRgb pixel)
{
    return pixel == qRgb(250, 150, 0);
}

// QRect's right and bottom are the last column and row inside it, so both loops include them. The
// rectangle must lie within the image, because QImage::pixel has no defined result outside it.
int countPixels(const QImage &image, const QRect &rect, bool (*match)(QRgb))
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += match(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// White is the chart's default background, so a count of zero means that nothing at all was drawn
// in the area.
bool isInk(QRgb pixel)
{
    return pixel != qRgb(255, 255, 255);
}

// The reduced polylines as a plain pass over every vertex keeps them, line by line.
QVector<QPolygon> reducedFromEveryVertex(const DMMChart &chart)
{
    QVector<QPolygon> reduced;
    for (const QPolygon &polyline : chart.linePolylines(chart.lines().first(), false)) {
        // Each polyline gets a fresh reducer, so nothing found before a break is carried over to
        // the vertices after it.
        PolylineReducer reducer;
        for (const QPoint &vertex : polyline)
            reducer.append(vertex.x(), vertex.y());
        reduced.append(reducer.take());
    }
    return reduced;
}

} // namespace

// Draws charts off a known series and judges them by their pixels, their polylines and the files
// they save. Most tests append values, grab the widget with paintChart, which composes the layers,
// and compare the result with a second drawing or with numbers worked out by hand. The slots
// ending in _data supply the rows that the slot of the same name fetches, and Qt Test runs that
// slot once per row. Each test builds its own chart, so no state passes from one to the next, but
// within a test the paint has to come before layers or saved images are looked at.
class TestDMMChartImage : public QObject
{
    Q_OBJECT

private slots:
    void reducedDrawsSamePixels_data();
    void reducedDrawsSamePixels();
    void nonFiniteValuesBreakTheLine();
    void redrawAfterChangesMatchesFullDrawing_data();
    void redrawAfterChangesMatchesFullDrawing();
    void zeroLabelDrawnOnce_data();
    void zeroLabelDrawnOnce();
    void layersRecomposedFromTheLowestChange();
    void smallChartDrawsNoPlot_data();
    void smallChartDrawsNoPlot();
    void saveImageWritesTheShownChart_data();
    void saveImageWritesTheShownChart();
    void saveImageHoldsTheIndicator();
    void saveImageWithoutSuffixWritesNothing_data();
    void saveImageWithoutSuffixWritesNothing();
};

void TestDMMChartImage::reducedDrawsSamePixels_data()
{
    QTest::addColumn<QVector<double>>("values");

    // The plot is 892 pixels wide here, so 200000 points put about 224 into each column.
    QTest::newRow("random walk") << randomWalk(200000);
    QTest::newRow("noisy sine") << noisySine(100000);
    QTest::newRow("single-point spikes") << spikes(60000);
    QTest::newRow("walk with breaks") << walkWithBreaks(30000);
    QTest::newRow("walk with steep jumps") << walkWithJumps(200000);
    QTest::newRow("few levels, many repeated rows") << quantized(randomWalk(50000), 8.0);
    // A column takes about 45 points, more than the 37 of a half period, so both levels occur in
    // each full column.
    QTest::newRow("square wave") << squareWave(40000, 37);
    QTest::newRow("fewer points than pixels") << randomWalk(300);
    // 1013 points on 892 columns lie about 0.88 pixels apart, so columns with one point and
    // columns with two stand side by side.
    QTest::newRow("about one point per pixel") << randomWalk(1013);
    QTest::newRow("a million points") << randomWalk(1000000);
}

// Draws the same chart twice, first reduced and then with reduction off, and demands equal images.
// In between it checks that the reduction really left few vertices, since equal images alone would
// also pass if nothing had been reduced.
void TestDMMChartImage::reducedDrawsSamePixels()
{
    QFETCH(QVector<double>, values);

    DMMChart chart;
    // With the default margins of 20 on the right and 40 at the top, the plot becomes 892 x 494
    // pixels.
    chart.setLeftMargin(88);
    chart.setBottomMargin(66);
    chart.setDecimals(2);
    chart.resize(1000, 600);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    appendValues(chart, values);

    const QImage reduced = paintChart(chart);
    const ChartLine *line = chart.lines().first();
    const QVector<QPolygon> polylines = chart.linePolylines(line, true);
    // For one unbroken line the limit is 6 * (892 + 1 + 1) = 5364 vertices, however many points
    // there are. The extra column is needed because offsets are rounded: the last of 200000 points
    // lies at 891.996 and lands on 892.
    int vertices = 0;
    for (const QPolygon &polyline : polylines)
        vertices += polyline.size();
    // At most six vertices per column; a break may split one column in two.
    QVERIFY(vertices <= 6 * (chart.plotRect().width() + 1 + polylines.size()));
    // They went straight into the layer's pixels, not through QPainter.
    QVERIFY(PolylineRasterizer::canDraw(chart.seriesLayer().toImage(), polylines, line->color()));

    // The vertices a plain pass over every vertex keeps: both follow one rule.
    QCOMPARE(reducedFromEveryVertex(chart), polylines);

    chart.setColumnReduction(false);
    const QImage everyVertex = paintChart(chart);
    // Guards the comparison below: two blank images would be equal too, so more than 446 pixels in
    // the line's colour must be there first.
    QVERIFY(countPixels(reduced, chart.plotRect(), isSeriesPixel) > chart.plotRect().width() / 2);
    QCOMPARE(reduced, everyVertex);
}

void TestDMMChartImage::nonFiniteValuesBreakTheLine()
{
    DMMChart chart;
    showWithPlot(chart, 400, 200);
    // Eight points on 400 pixels are 50 pixels apart. The breaks at 2, 5 and 7 leave the runs {1,
    // 2}, {3, 4} and {5}, and they take no part in the value range of 1 to 5.
    appendValues(chart, {1.0, 2.0, notANumber, 3.0, 4.0, infinity, 5.0, -infinity});
    const QImage image = paintChart(chart);
    QCOMPARE(chart.yMin(), 1.0);
    QCOMPARE(chart.yMax(), 5.0);

    const QVector<QPolygon> polylines = chart.linePolylines(chart.lines().first(), true);
    // The break at the very end must not open a fourth, empty polyline.
    QCOMPARE(polylines.size(), 3);
    QCOMPARE(polylines.at(0).size(), 2);
    QCOMPARE(polylines.at(1).size(), 2);
    QCOMPARE(polylines.at(2).size(), 1);

    // 50 pixels per point: nothing is drawn across the gaps at points 2 and 5.
    const QRect plot = chart.plotRect();
    for (int gap : {2, 5}) {
        // Point 2 lies at x = 100 and point 5 at x = 250. A line joining 2.0 to 3.0 would run from
        // 50 to 150 and so cross the first of these columns.
        const QRect column(plot.left() + gap * 50, plot.top(), 1, plot.height());
        QCOMPARE(countPixels(image, column, isSeriesPixel), 0);
    }
    // The lone reading between two breaks still shows.
    QVERIFY(isSeriesPixel(image.pixel(polylines.at(2).first())));
}

// The steps begin at index 30000 and read on to 50508, so a row needs more than 50508 values.
// Shorter rows would make later steps append less than their names say, or read past the end.
void TestDMMChartImage::redrawAfterChangesMatchesFullDrawing_data()
{
    QTest::addColumn<QVector<double>>("values");

    QTest::newRow("random walk") << randomWalk(60000);
    QTest::newRow("walk with breaks") << walkWithBreaks(60000);
    QTest::newRow("walk with steep jumps") << walkWithJumps(60000);
    QTest::newRow("single-point spikes") << spikes(60000);
    QTest::newRow("few levels, many repeated rows") << quantized(randomWalk(60000), 8.0);
    QTest::newRow("square wave") << squareWave(60000, 37);
}

// Each redraw starts from what the one before found per pixel column; after appends, new
// extremes, breaks, zooms and resizes it must still draw what a drawing of every vertex draws.
void TestDMMChartImage::redrawAfterChangesMatchesFullDrawing()
{
    QFETCH(QVector<double>, values);

    DMMChart chart;
    chart.setLeftMargin(88);
    chart.setBottomMargin(66);
    chart.resize(1000, 600);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    const int initial = values.size() / 2;
    appendValues(chart, values.mid(0, initial));
    // This first paint gives the first step an earlier drawing to build on.
    paintChart(chart);

    const double top = *std::max_element(values.cbegin(), values.cend(), [](double a, double b) {
        return !std::isfinite(b) || (std::isfinite(a) && a < b);
    });
    // The steps share this position by reference and move it on as they append, so they only make
    // sense in the order of the list.
    int next = initial;
    const QList<QPair<QString, std::function<void()>>> steps = {
        {"one point", [&] { appendValues(chart, values.mid(next++, 1)); }},
        {"a few points", [&] { appendValues(chart, values.mid(next, 7)), next += 7; }},
        {"a new extreme", [&] { appendValues(chart, {top + 50.0}); }},
        {"breaks",
         [&] {
             // The value is read without moving next on, so the following step appends it again.
             // Between two infinities it forms a line of a single point.
             appendValues(chart, {infinity, values.at(next), -infinity, notANumber});
         }},
        {"many points", [&] { appendValues(chart, values.mid(next, 20000)), next += 20000; }},
        {"zoom", [&] { drag(chart, inPlot(chart, 100, 10), inPlot(chart, 700, 300)); }},
        {"points while zoomed", [&] { appendValues(chart, values.mid(next, 500)), next += 500; }},
        {"zoom further", [&] { drag(chart, inPlot(chart, 50, 10), inPlot(chart, 400, 300)); }},
        {"zoom left", [&] { drag(chart, inPlot(chart, 400, 300), inPlot(chart, 50, 10)); }},
        {"resize", [&] { chart.resize(900, 500); }},
        {"one point more", [&] { appendValues(chart, values.mid(next++, 1)); }},
        {"cleared and refilled",
         [&] {
             // Clearing also ends the zoom, so the refilled series is shown whole. This step and
             // the next read from fixed places and leave next as it is.
             chart.clearData();
             appendValues(chart, values.mid(0, 30000));
         }},
        {"one point after refilling", [&] { appendValues(chart, values.mid(30000, 1)); }},
    };
    for (const auto &step : steps) {
        step.second();
        const QImage reduced = paintChart(chart);
        // What the redraw kept from the one before finds what a redraw from nothing finds.
        const ChartLine *line = chart.lines().first();
        const QVector<QPolygon> kept = chart.linePolylines(line, true);
        // With the cache emptied, the next call has to find all columns anew. kept was taken
        // before this, so a stale column left by an earlier step shows up as a difference.
        line->columnCache().clear();
        QVERIFY2(kept == chart.linePolylines(line, true), qPrintable(step.first));
        chart.setColumnReduction(false);
        QVERIFY2(paintChart(chart) == reduced, qPrintable(step.first));
        // Without this the next step would compare two full drawings and say nothing about the
        // reduction.
        chart.setColumnReduction(true);
    }
}

// The rows put the zero line in three places of the 200 pixel plot: 150 below the top for -2 to 6,
// on the bottom row for positive values and on the top row for negative ones.
void TestDMMChartImage::zeroLabelDrawnOnce_data()
{
    QTest::addColumn<QVector<double>>("values");

    QTest::newRow("mixed signs") << QVector<double>{-2.0, 6.0};
    QTest::newRow("all positive") << QVector<double>{1.0, 3.0};
    QTest::newRow("all negative") << QVector<double>{-3.0, -1.0};
}

void TestDMMChartImage::zeroLabelDrawnOnce()
{
    QFETCH(QVector<double>, values);

    DMMChart chart;
    showWithPlot(chart, 400, 200);
    chart.setDecimals(2);
    appendValues(chart, values);
    const QImage image = paintChart(chart);
    const int y0 = chart.zeroLine();
    const int left = chart.plotRect().left();

    // The label as it must look: "0.00 " alone in its box left of the tick.
    QPixmap expected(chart.size());
    // A new QPixmap has undefined pixels, so it must be filled before the comparison, with the
    // chart's own background.
    expected.fill(Qt::white);
    QRect labelArea;
    {
        // The inner block ends the painter before the pixmap is turned into an image.
        QPainter painter(&expected);
        const QFontMetrics fm = painter.fontMetrics();
        const QString text = QStringLiteral("0.00 ");
        const int w = fm.horizontalAdvance(text);
        const int h = fm.height();
        painter.drawText(QRect(left - w - 7, y0 - h / 2, w, h), Qt::AlignCenter, text);
        // The area runs from the widget's left edge to just past the label's box. A second label
        // or a minus sign drawn there would make the images differ.
        labelArea = QRect(0, y0 - h / 2, left - 6, h);
    }
    const QImage expectedImage = expected.toImage();
    QVERIFY(countPixels(expectedImage, labelArea, isInk) > 0);
    QCOMPARE(image.copy(labelArea), expectedImage.copy(labelArea));
}

// A pixmap's cacheKey changes when its contents are replaced or altered, so an unchanged key shows
// that a layer was left alone. The test changes the indicator, then the selection, then the axes,
// and checks that the layers below each change keep their keys.
void TestDMMChartImage::layersRecomposedFromTheLowestChange()
{
    DMMChart chart;
    showWithPlot(chart, 400, 200);
    appendValues(chart, {1.0, 2.0, 3.0, 2.0, 1.0});
    paintChart(chart);
    const qint64 axes = chart.axesLayer().cacheKey();
    const qint64 series = chart.seriesLayer().cacheKey();
    const qint64 selection = chart.selectionLayer().cacheKey();
    const qint64 indicator = chart.indicatorLayer().cacheKey();

    hover(chart, inPlot(chart, 80, 50));
    paintChart(chart);
    QCOMPARE(chart.axesLayer().cacheKey(), axes);
    QCOMPARE(chart.seriesLayer().cacheKey(), series);
    QCOMPARE(chart.selectionLayer().cacheKey(), selection);
    QVERIFY(chart.indicatorLayer().cacheKey() != indicator);

    // The button stays down over the paint, so the selection is caught while it is still being
    // drawn.
    sendMouse(&chart, QEvent::MouseButtonPress, inPlot(chart, 10, 10), Qt::LeftButton,
              Qt::LeftButton);
    sendMouse(&chart, QEvent::MouseMove, inPlot(chart, 200, 100), Qt::NoButton, Qt::LeftButton);
    paintChart(chart);
    QCOMPARE(chart.axesLayer().cacheKey(), axes);
    QCOMPARE(chart.seriesLayer().cacheKey(), series);
    QVERIFY(chart.selectionLayer().cacheKey() != selection);
    sendMouse(&chart, QEvent::MouseButtonRelease, inPlot(chart, 200, 100), Qt::LeftButton,
              Qt::NoButton);

    // No paint runs between the end of the drag and this click, so the new axes key shows the
    // effect of both together.
    sendMouse(&chart, QEvent::MouseButtonPress, inPlot(chart, 200, 100), Qt::LeftButton,
              Qt::LeftButton);
    sendMouse(&chart, QEvent::MouseButtonRelease, inPlot(chart, 200, 100), Qt::LeftButton,
              Qt::NoButton);
    paintChart(chart);
    const qint64 unzoomedAxes = chart.axesLayer().cacheKey();
    QVERIFY(unzoomedAxes != axes);

    // 4.0 lies above the old maximum of 3.0 and adds a sixth point, so both scales change and the
    // axes must be drawn again.
    appendValues(chart, {4.0});
    paintChart(chart);
    QVERIFY(chart.axesLayer().cacheKey() != unzoomedAxes);
}

void TestDMMChartImage::smallChartDrawsNoPlot_data()
{
    QTest::addColumn<QSize>("size");

    QTest::newRow("smaller than both margins") << QSize(50, 50);
    QTest::newRow("narrower than the margins") << QSize(70, 300);
    QTest::newRow("shorter than the margins") << QSize(300, 70);
    // The default margins take 60 + 20 pixels across and 40 + 40 down, so 80 x 80 leaves a plot of
    // size zero, the limit case.
    QTest::newRow("exactly the margins") << QSize(80, 80);
}

void TestDMMChartImage::smallChartDrawsNoPlot()
{
    QFETCH(QSize, size);

    DMMChart chart;
    chart.resize(size);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    // The chart has data, so a blank image can only come from its size.
    appendValues(chart, randomWalk(500));
    QVERIFY(!chart.hasPlot());
    const QImage image = paintChart(chart);
    QCOMPARE(countPixels(image, image.rect(), isInk), 0);

    // Positions are given in the widget, as there is no plot to measure from. Neither the hover
    // nor the drag may bring up an indicator or a selection.
    hover(chart, QPoint(size.width() / 2, size.height() / 2));
    drag(chart, QPoint(1, 1), QPoint(size.width() - 1, size.height() - 1));
    const QImage after = paintChart(chart);
    QCOMPARE(countPixels(after, after.rect(), isInk), 0);
}

void TestDMMChartImage::saveImageWritesTheShownChart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");

    // The file ends in jpg, but the format name expected from the reader is jpeg.
    QTest::newRow("single chart") << "run.jpg" << QByteArray("jpeg");
    QTest::newRow("dual display, main chart") << "run_1.jpg" << QByteArray("jpeg");
    QTest::newRow("dual display, second chart") << "run_2.jpg" << QByteArray("jpeg");
    QTest::newRow("several dots") << "run.2024.jpg" << QByteArray("jpeg");
    QTest::newRow("format follows the suffix") << "run.png" << QByteArray("png");
}

void TestDMMChartImage::saveImageWritesTheShownChart()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DMMChart chart;
    chart.resize(640, 360);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    appendValues(chart, noisySine(2000));
    paintChart(chart);

    const QString path = dir.filePath(name);
    QVERIFY(chart.saveImage(path));
    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QImage written = reader.read();
    QCOMPARE(written.size(), chart.size());
    // Exactly one file under exactly the given name: run.2024.jpg must not be cut at its first
    // dot, nor a second file be left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
}

// PNG loses nothing, so the saved file can be compared with the grab pixel by pixel, which a JPEG
// would not allow.
void TestDMMChartImage::saveImageHoldsTheIndicator()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DMMChart chart;
    showWithPlot(chart, 400, 200);
    appendValues(chart, {1.0, 2.0, 3.0});
    hover(chart, inPlot(chart, 200, 50));
    const QImage shown = paintChart(chart);

    const QString path = dir.filePath(QStringLiteral("shown.png"));
    QVERIFY(chart.saveImage(path));
    // Reading the file may give another pixel format, so it is converted first and the comparison
    // is about the picture alone.
    QCOMPARE(QImage(path).convertToFormat(shown.format()), shown);
}

void TestDMMChartImage::saveImageWithoutSuffixWritesNothing_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("no suffix") << "run";
    // The name ends in a dot, so a suffix is marked but empty and names no format.
    QTest::newRow("derived name with a bare dot") << "run_1.";
}

void TestDMMChartImage::saveImageWithoutSuffixWritesNothing()
{
    QFETCH(QString, name);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DMMChart chart;
    // Nothing composed yet: there is no image to write.
    QVERIFY(!chart.saveImage(dir.filePath(QStringLiteral("early.jpg"))));

    // From here on the chart is painted, so a refusal can only be due to the name. The empty
    // directory at the end also covers the early attempt above.
    chart.resize(300, 200);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    appendValues(chart, {1.0, 2.0});
    paintChart(chart);
    QVERIFY(!chart.saveImage(dir.filePath(name)));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The moc file has to be included below because the class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(TestDMMChartImage)
#include "tst_DMMChartImage.moc"
