// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of hovering and drag-to-zoom on a real chart with synthetic mouse events.
#include "ChartFixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace {

// Five points on a 400-pixel plot sit 80 pixels apart: offsets 0, 80, 160, 240, 320.
void setUpFivePoints(DMMChart &chart)
{
    // The plot is 400 pixels wide and holds 5 points, so each gets 400 / 5 = 80 pixels. The last
    // point therefore sits at 320, not at the right edge, and 80 pixels stay free beyond it.
    showWithPlot(chart, 400, 200);
    appendValues(chart, {1.0, 2.0, 3.0, 2.0, 1.0});
    paintChart(chart);
    QCOMPARE(chart.lines().first()->pixelOffsets(), (QVector<int>{0, 80, 160, 240, 320}));
}

// The nearest-offset rule written as a plain scan.
int scanIndex(const QVector<int> &offsets, int x)
{
    // The offsets must be in ascending order. They may repeat when there are more points than
    // pixels; an exact hit then returns the first of the equal ones.
    for (int i = 0; i < offsets.size(); ++i) {
        const int p = offsets.at(i);
        if (p == x)
            return i;
        // This is the first offset beyond x, so the nearest is either it or the one before. The
        // strict comparison gives a tie to the earlier: between 0 and 80, x = 40 compares 40 > 40
        // and yields index 0, while x = 41 compares 41 > 39 and yields index 1.
        if (p > x) {
            const int j = qMax(i - 1, 0);
            return std::abs(offsets.at(j) - x) > std::abs(p - x) ? i : j;
        }
    }
    // Here x lies beyond the last offset, so the last point is nearest. For an empty list this is
    // -1, the same answer the chart gives when it has no points.
    return offsets.size() - 1;
}

// Black, grey and white have equal red and blue parts, so axes, text and background in those
// colours do not count as indicator.
bool isIndicatorPixel(QRgb pixel)
{
    return qBlue(pixel) > qRed(pixel) + 60;
}

// Columns left and right of x holding indicator-coloured pixels above the plot.
QPair<int, int> labelPixelsBeside(const QImage &image, const DMMChart &chart, int x)
{
    int left = 0;
    int right = 0;
    // Stopping at the plot's top edge leaves out whatever is drawn inside the plot, including the
    // indicator's own line there.
    for (int y = 0; y < chart.plotRect().top(); ++y) {
        for (int col = 0; col < image.width(); ++col) {
            if (!isIndicatorPixel(image.pixel(col, y)))
                continue;
            // Column x itself counts for neither side, so a vertical line drawn at the cursor
            // cannot be mistaken for the label.
            if (col < x)
                ++left;
            else if (col > x)
                ++right;
        }
    }
    return {left, right};
}

} // namespace

// Drives a chart through synthetic press, move and release events and reads the result from its
// accessors and from rendered images. Each test builds its own chart, so no state passes between
// them. Positions are given relative to the plot and converted by inPlot(). The usual order is to
// fill the chart, paint it, send the events and paint again before reading the view: a release
// marks the axes dirty, and the new view range is read after the next paint.
class TestDMMChartMouse : public QObject
{
    Q_OBJECT

private slots:
    void hoverPicksNearest_data();
    void hoverPicksNearest();
    void bisectionAgreesWithScan();
    void hoverOnEmptyChart();
    void hoverSamePointDoesNotRepaint();
    void labelFlipsAtRightEdge_data();
    void labelFlipsAtRightEdge();
    void timerHidesIndicator();
    void dragZooms_data();
    void dragZooms();
    void twoSuccessiveZooms();
    void otherDragsLeaveZoom_data();
    void otherDragsLeaveZoom();
    void clickWithoutMoveComparesItsOwnCorner();
    void pressOnEmptyChartStartsNothing();
    void pointsAppendedWhileZoomed();
    void appendWhileSelectingDoesNotRepaint();
};

void TestDMMChartMouse::hoverPicksNearest_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("index");

    // The expected indices follow from offsets 80 apart: 119 is 39 from point 1 and 41 from point
    // 2, while 120 is 40 from both and goes to the earlier one. The margin rows lie outside the
    // plot: -50 is treated as 0, and 1000 as 400, whose nearest offset is 320.
    QTest::newRow("on a point") << 80 << 1;
    QTest::newRow("halfway goes to the earlier") << 40 << 0;
    QTest::newRow("just past halfway") << 41 << 1;
    QTest::newRow("just before halfway") << 119 << 1;
    QTest::newRow("second halfway") << 120 << 1;
    QTest::newRow("beyond the last offset") << 390 << 4;
    QTest::newRow("left margin clamps to 0") << -50 << 0;
    QTest::newRow("right margin clamps to W") << 1000 << 4;
}

void TestDMMChartMouse::hoverPicksNearest()
{
    QFETCH(int, x);
    QFETCH(int, index);

    DMMChart chart;
    setUpFivePoints(chart);
    hover(chart, inPlot(chart, x, 50));
    QCOMPARE(chart.cursorIndex(), index);
    // The chart starts with no cursor, so every first hover is onto another point.
    QVERIFY(chart.indicatorVisible());
    // No paint has followed the hover, so the request to draw the indicator must still be pending.
    QVERIFY(chart.indicatorDirty());
}

void TestDMMChartMouse::bisectionAgreesWithScan()
{
    DMMChart chart;
    showWithPlot(chart, 400, 200);
    // The counts cover a single point, wide gaps, spacing around one pixel (399 to 401 points on
    // 400 pixels) and 1234 points, where several must share a pixel and the first of the equal
    // offsets has to be found.
    for (int count : {1, 2, 3, 7, 399, 400, 401, 1234}) {
        chart.clearData();
        appendValues(chart, QVector<double>(count, 1.0));
        paintChart(chart);
        const QVector<int> &offsets = chart.lines().first()->pixelOffsets();
        QCOMPARE(offsets.size(), count);
        // The range includes 400, the plot's width, because positions in the right margin are
        // clamped to that value.
        for (int x = 0; x <= 400; ++x)
            QCOMPARE(chart.indexAt(x), scanIndex(offsets, x));
    }
}

void TestDMMChartMouse::hoverOnEmptyChart()
{
    DMMChart chart;
    showWithPlot(chart, 400, 200);
    paintChart(chart);
    QCOMPARE(chart.indexAt(100), -1);
    hover(chart, inPlot(chart, 100, 50));
    QVERIFY(!chart.indicatorVisible());
    QCOMPARE(chart.cursorIndex(), -1);
    auto *timer = chart.findChild<QTimer *>(QStringLiteral("tmrIndicator"));
    // findChild() returns null when no child has this name and type, so the pointer is checked
    // before it is used.
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
}

void TestDMMChartMouse::hoverSamePointDoesNotRepaint()
{
    DMMChart chart;
    setUpFivePoints(chart);
    auto *timer = chart.findChild<QTimer *>(QStringLiteral("tmrIndicator"));
    hover(chart, inPlot(chart, 160, 50));
    QVERIFY(chart.indicatorVisible());
    // Coarse timers may shift by 5 %, so let a whole second pass.
    QTest::qWait(1000);
    // About 5000 of the 6000 ms are left here; this value is the reference for both later checks.
    const int remaining = timer->remainingTime();

    // Still the same point: the indicator is marked hidden and the timer is not restarted.
    hover(chart, inPlot(chart, 165, 60));
    QVERIFY(!chart.indicatorVisible());
    QCOMPARE(chart.cursorIndex(), 2);
    QVERIFY(timer->isActive());
    // A restart would have put the remaining time back near 6000, above the value noted before.
    // Position 165 is 5 pixels from point 2 and 75 from point 3, so the cursor stays on point 2.
    QVERIFY(timer->remainingTime() <= remaining);

    // Another point restarts the six seconds.
    hover(chart, inPlot(chart, 240, 60));
    QVERIFY(chart.indicatorVisible());
    QCOMPARE(chart.cursorIndex(), 3);
    // A restart lifts the remaining time by about 1000 ms. Asking for 500 leaves room for a coarse
    // timer's shift, which is up to 300 ms on a 6000 ms interval.
    QVERIFY(timer->remainingTime() > remaining + 500);
}

void TestDMMChartMouse::labelFlipsAtRightEdge_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("labelLeft");

    QTest::newRow("first point, label to the right") << 0 << false;
    QTest::newRow("last point, label to the left") << 320 << true;
}

void TestDMMChartMouse::labelFlipsAtRightEdge()
{
    QFETCH(int, x);
    QFETCH(bool, labelLeft);

    DMMChart chart;
    setUpFivePoints(chart);
    const QImage before = paintChart(chart);
    // Without a hover there must be no indicator-coloured pixels above the plot; otherwise the
    // counts taken below could not be put down to the label.
    QCOMPARE(labelPixelsBeside(before, chart, 0), qMakePair(0, 0));

    hover(chart, inPlot(chart, x, 50));
    const QImage image = paintChart(chart);
    const int cursorX = chart.plotRect().left() + x;
    QVERIFY(isIndicatorPixel(image.pixel(cursorX, chart.plotRect().top() + 100)));
    const QPair<int, int> beside = labelPixelsBeside(image, chart, cursorX);
    QVERIFY(beside.first + beside.second > 0);
    // Together the two comparisons require the label to lie wholly on one side: pixels on the
    // expected side and none on the other.
    QCOMPARE(beside.first > 0, labelLeft);
    QCOMPARE(beside.second > 0, !labelLeft);
}

void TestDMMChartMouse::timerHidesIndicator()
{
    DMMChart chart;
    setUpFivePoints(chart);
    auto *timer = chart.findChild<QTimer *>(QStringLiteral("tmrIndicator"));
    QVERIFY(timer);
    QVERIFY(timer->isSingleShot());

    hover(chart, inPlot(chart, 80, 50));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 6000);
    const int cursorX = chart.plotRect().left() + 80;
    const int midY = chart.plotRect().top() + 100;
    QVERIFY(isIndicatorPixel(paintChart(chart).pixel(cursorX, midY)));

    // The mouse does not move again; the indicator must still go after six seconds.
    QElapsedTimer clock;
    clock.start();
    // Not before the six seconds; how late on a busy machine does not matter here.
    QTRY_VERIFY_WITH_TIMEOUT(!chart.indicatorVisible(), 120000);
    // Five percent of 6000 ms is 300, so a coarse timer may fire at 5700. The clock also starts
    // only after the hover and a paint, and the lower bound of 5500 allows for both.
    QVERIFY(clock.elapsed() >= 5500);
    // This paint has to come before the next check: it must remove the line from the picture and
    // also clear the dirty flag.
    QVERIFY(!isIndicatorPixel(paintChart(chart).pixel(cursorX, midY)));
    QVERIFY(!chart.indicatorDirty());
}

void TestDMMChartMouse::dragZooms_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<int>("viewStart");
    QTest::addColumn<int>("viewEnd");

    // The view runs from the first point at or after the start to the last one before the end.
    // From 100 to 300 that is 160 (point 2) to 240 (point 3). From 170 to 230 the first would be
    // point 3 and the last point 2, so there is no range to zoom to.
    QTest::newRow("over points 2 and 3") << QPoint(100, 10) << QPoint(300, 150) << true << 2 << 3;
    QTest::newRow("end before the second point takes 1")
        << QPoint(0, 10) << QPoint(10, 150) << true << 0 << 1;
    QTest::newRow("to the right edge") << QPoint(70, 10) << QPoint(400, 200) << true << 1 << 4;
    QTest::newRow("first not before last changes nothing")
        << QPoint(170, 10) << QPoint(230, 150) << false << 0 << 4;
}

void TestDMMChartMouse::dragZooms()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, zoomed);
    QFETCH(int, viewStart);
    QFETCH(int, viewEnd);

    DMMChart chart;
    setUpFivePoints(chart);
    const QImage before = paintChart(chart);
    sendMouse(&chart, QEvent::MouseButtonPress, inPlot(chart, from.x(), from.y()), Qt::LeftButton,
              Qt::LeftButton);
    QVERIFY(chart.selecting());
    // A move reports no button as its cause but the left one as held, as Qt does for real drags.
    sendMouse(&chart, QEvent::MouseMove, inPlot(chart, to.x(), to.y()), Qt::NoButton,
              Qt::LeftButton);
    QVERIFY(chart.selectionDirty());
    QCOMPARE(chart.selectionEnd(), to);
    // The move left the selection dirty; painting draws the rectangle and must clear the flag.
    const QImage during = paintChart(chart);
    QVERIFY(!chart.selectionDirty());
    // The rectangle's dotted top edge runs along the selection's start row.
    int dots = 0;
    for (int x = from.x(); x <= to.x(); ++x) {
        const QPoint pixel = inPlot(chart, x, from.y());
        // Pixels that were black before the drag, such as parts of axes or text, are not counted
        // as dots.
        if (during.pixel(pixel) == qRgb(0, 0, 0) && before.pixel(pixel) != qRgb(0, 0, 0))
            ++dots;
    }
    // The edge is dotted, so only part of its pixels turn black. For a drag from 100 to 300 more
    // than 50 of the 201 columns must do so.
    QVERIFY(dots > (to.x() - from.x()) / 4);
    sendMouse(&chart, QEvent::MouseButtonRelease, inPlot(chart, to.x(), to.y()), Qt::LeftButton,
              Qt::NoButton);

    QVERIFY(!chart.selecting());
    // This holds for the row without a zoom too: ending a drag asks for a redraw whether or not
    // the view changes.
    QVERIFY(chart.axesDirty());
    paintChart(chart);
    QCOMPARE(chart.zoomed(), zoomed);
    QCOMPARE(chart.viewStart(), viewStart);
    QCOMPARE(chart.viewEnd(), viewEnd);
    // After the paint the line keeps offsets for the visible points only, for example 3 - 2 + 1 =
    // 2 in the first row.
    QCOMPARE(chart.lines().first()->pixelOffsets().size(), viewEnd - viewStart + 1);
}

void TestDMMChartMouse::twoSuccessiveZooms()
{
    DMMChart chart;
    showWithPlot(chart, 400, 200);
    QVector<double> values;
    for (int i = 0; i < 20; ++i)
        values.append(i % 3);
    appendValues(chart, values);
    paintChart(chart);

    // 20 points, 20 pixels apart: 100..300 covers points 5 to 14.
    drag(chart, inPlot(chart, 100, 10), inPlot(chart, 300, 150));
    paintChart(chart);
    QVERIFY(chart.zoomed());
    // Point 5 sits exactly at 100 and is included, whereas point 15 sits exactly at 300 and is
    // not: the start counts, the end does not.
    QCOMPARE(chart.viewStart(), 5);
    QCOMPARE(chart.viewEnd(), 14);

    // Now 10 points, 40 pixels apart: 100..300 covers relative points 3 to 7.
    drag(chart, inPlot(chart, 100, 10), inPlot(chart, 300, 150));
    paintChart(chart);
    QVERIFY(chart.zoomed());
    // The indices found on screen are relative to the current view, so its start is added: 5 + 3 =
    // 8 and 5 + 7 = 12.
    QCOMPARE(chart.viewStart(), 8);
    QCOMPARE(chart.viewEnd(), 12);
}

void TestDMMChartMouse::otherDragsLeaveZoom_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");

    QTest::newRow("up and left") << QPoint(300, 150) << QPoint(100, 10);
    QTest::newRow("right and up") << QPoint(100, 150) << QPoint(300, 10);
    QTest::newRow("left and down") << QPoint(300, 10) << QPoint(100, 150);
    // In this row and the next one coordinate does not change. A zoom needs the end to be strictly
    // right of and strictly below the start, so equality leaves the zoom as well.
    QTest::newRow("only right") << QPoint(100, 50) << QPoint(300, 50);
    QTest::newRow("only down") << QPoint(100, 10) << QPoint(100, 150);
}

void TestDMMChartMouse::otherDragsLeaveZoom()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);

    DMMChart chart;
    setUpFivePoints(chart);
    // Zooms to points 0 to 3 first, so that the drag under test has a zoom to leave.
    drag(chart, inPlot(chart, 0, 10), inPlot(chart, 250, 150));
    paintChart(chart);
    QVERIFY(chart.zoomed());

    drag(chart, inPlot(chart, from.x(), from.y()), inPlot(chart, to.x(), to.y()));
    // The flag changes with the release itself, while the view range below is read after a paint.
    QVERIFY(!chart.zoomed());
    paintChart(chart);
    QCOMPARE(chart.viewStart(), 0);
    QCOMPARE(chart.viewEnd(), 4);
}

void TestDMMChartMouse::clickWithoutMoveComparesItsOwnCorner()
{
    DMMChart chart;
    setUpFivePoints(chart);
    // This leaves an end corner at (390, 190), which is right of and below the click that follows
    // at (10, 20).
    drag(chart, inPlot(chart, 0, 10), inPlot(chart, 390, 190));
    paintChart(chart);
    QVERIFY(chart.zoomed());

    // Against the old end corner this click would zoom again; against its own it leaves the zoom.
    sendMouse(&chart, QEvent::MouseButtonPress, inPlot(chart, 10, 20), Qt::LeftButton,
              Qt::LeftButton);
    // The press must move both corners to the click, since no move event will set the end.
    QCOMPARE(chart.selectionEnd(), chart.selectionStart());
    sendMouse(&chart, QEvent::MouseButtonRelease, inPlot(chart, 10, 20), Qt::LeftButton,
              Qt::NoButton);
    QVERIFY(!chart.zoomed());
}

void TestDMMChartMouse::pressOnEmptyChartStartsNothing()
{
    DMMChart chart;
    showWithPlot(chart, 400, 200);
    paintChart(chart);
    drag(chart, inPlot(chart, 10, 10), inPlot(chart, 300, 150));
    QVERIFY(!chart.selecting());
    QVERIFY(!chart.zoomed());

    // Only the left button starts a selection.
    appendValues(chart, {1.0, 2.0});
    // With points present, the empty chart is no longer a reason to refuse, so the right button
    // alone must be.
    paintChart(chart);
    sendMouse(&chart, QEvent::MouseButtonPress, inPlot(chart, 10, 10), Qt::RightButton,
              Qt::RightButton);
    QVERIFY(!chart.selecting());
}

void TestDMMChartMouse::pointsAppendedWhileZoomed()
{
    DMMChart chart;
    setUpFivePoints(chart);
    drag(chart, inPlot(chart, 100, 10), inPlot(chart, 300, 150));
    const QImage zoomedImage = paintChart(chart);
    QVERIFY(chart.zoomed());
    QVERIFY(!chart.axesDirty());

    // The new values lie outside the view of points 2 and 3. They are stored, but must neither
    // mark the axes dirty nor stretch the visible scale, so the picture stays identical.
    appendValues(chart, {9.0, 9.0});
    QCOMPARE(chart.lines().first()->pointCount(), 7);
    QVERIFY(!chart.axesDirty());
    QCOMPARE(paintChart(chart), zoomedImage);
    QCOMPARE(chart.viewStart(), 2);
    QCOMPARE(chart.viewEnd(), 3);

    // Dragging up and left leaves the zoom. The view then covers all 7 points, and the 9.0 held
    // back until now sets the top of the scale.
    drag(chart, inPlot(chart, 300, 150), inPlot(chart, 100, 10));
    paintChart(chart);
    QVERIFY(!chart.zoomed());
    QCOMPARE(chart.viewEnd(), 6);
    QCOMPARE(chart.yMax(), 9.0);
}

void TestDMMChartMouse::appendWhileSelectingDoesNotRepaint()
{
    DMMChart chart;
    setUpFivePoints(chart);
    sendMouse(&chart, QEvent::MouseButtonPress, inPlot(chart, 100, 10), Qt::LeftButton,
              Qt::LeftButton);
    // A second press during the drag keeps the first corner.
    sendMouse(&chart, QEvent::MouseButtonPress, inPlot(chart, 200, 50), Qt::LeftButton,
              Qt::LeftButton);
    QCOMPARE(chart.selectionStart(), QPoint(100, 10));
    // While selecting, hovering does not move the cursor.
    sendMouse(&chart, QEvent::MouseMove, inPlot(chart, 240, 50), Qt::NoButton, Qt::LeftButton);
    // Position 240 is exactly on point 3, so a move treated as a hover would have given 3.
    QCOMPARE(chart.cursorIndex(), -1);

    appendValues(chart, {4.0});
    // A redraw in mid-drag is held back; the release below marks the axes dirty, so the next paint
    // can take in the new point.
    QVERIFY(!chart.axesDirty());
    sendMouse(&chart, QEvent::MouseButtonRelease, inPlot(chart, 240, 50), Qt::LeftButton,
              Qt::NoButton);
    QVERIFY(chart.axesDirty());
}

// Widgets, events and timers need an application object, which this macro creates before running
// the tests.
QTEST_MAIN(TestDMMChartMouse)
#include "tst_DMMChartMouse.moc"
