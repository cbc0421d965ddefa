// SPDX-License-Identifier: GPL-3.0-or-later
// The value axis fitted to the data, zoomed with Shift, and back to the axis from 0.
#include "ChartFixture.h"

#include <QtTest>
#include <cmath>

// Checks the value range a chart shows when fitted to its data, when zoomed by a Shift drag, and
// after each is undone. Both tests fill a chart with a sine ripple, paint it, change the axis and
// read back yMin and yMax. Pictures painted beforehand serve as the reference: switching the fit
// off or double-clicking must bring back exactly the same pixels.
class tst_ValueAxis : public QObject
{
    Q_OBJECT

private slots:
    void fitShowsSmallChanges_data();
    void fitShowsSmallChanges();
    void shiftDragZoomsValuesAndDoubleClickReturns();
};

namespace {

// 5 V with a ±20 mV ripple.
QVector<double> ripple(double offset, double amplitude)
{
    QVector<double> values;
    // The sine's argument runs to 49.9, nearly eight periods, so the data comes close to both
    // offset - amplitude and offset + amplitude.
    for (int i = 0; i < 500; ++i)
        values.append(offset + amplitude * std::sin(i / 10.0));
    return values;
}

} // namespace

void tst_ValueAxis::fitShowsSmallChanges_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<bool>("autoPrefix");
    QTest::newRow("5 V ± 20 mV") << 5.0 << 0.02 << false;
    QTest::newRow("5 V ± 20 mV, prefixed") << 5.0 << 0.02 << true;
    QTest::newRow("-3 mA ± 1 µA, prefixed") << -3e-3 << 1e-6 << true;
    // Without any spread the axis must still open a range around the value, as both limits are
    // compared strictly.
    QTest::newRow("flat") << 2.0 << 0.0 << false;
}

void tst_ValueAxis::fitShowsSmallChanges()
{
    QFETCH(double, offset);
    QFETCH(double, amplitude);
    QFETCH(bool, autoPrefix);
    DMMChart chart;
    chart.setAutoPrefix(autoPrefix);
    appendValues(chart, ripple(offset, amplitude));
    showWithPlot(chart, 600, 300);
    const QImage spec = paintChart(chart);
    // By default the axis starts at 0, as it always did.
    QCOMPARE(chart.zeroLine(), offset > 0 ? chart.plotRect().bottom() : chart.plotRect().top());

    chart.setFitValues(true);
    const QImage fitted = paintChart(chart);
    QVERIFY(fitted != spec);
    // With a prefix the limits are in prefixed units; dividing by the scale makes them comparable
    // with offset and amplitude.
    const double scale = chart.autoPrefix() ? chart.prefixScale() : 1.0;
    const double low = chart.yMin() / scale;
    const double high = chart.yMax() / scale;
    // Around the data with a margin, and far narrower than from 0.
    QVERIFY(low < offset - amplitude && high > offset + amplitude);
    // The looser of two bounds: for 5 V ± 20 mV the larger of 0.2 and 1.0, for the flat line the
    // larger of 0 and 0.4.
    QVERIFY2(high - low <= qMax(10 * amplitude, std::fabs(offset) / 5),
             qPrintable(QStringLiteral("%1 .. %2").arg(low).arg(high)));
    // The bound above lets 5 V rows through at 1.0, so they are held to ten amplitudes here.
    if (offset == 5.0 && amplitude == 0.02)
        QVERIFY(high - low <= 0.2);
    // The grid lies inside the plot, its labels tell neighbours apart.
    const FittedAxis &axis = chart.fittedAxis();
    // The label check below needs a second tick to compare with the first.
    QVERIFY(axis.ticks >= 2);
    // Rows grow downwards, so the lowest tick is checked against the bottom and the highest
    // against the top, each with half a pixel to spare.
    QVERIFY(axis.rowOf(axis.firstTick) <= chart.plotRect().bottom() + 0.5);
    QVERIFY(axis.rowOf(axis.firstTick + (axis.ticks - 1) * axis.step) >=
            chart.plotRect().top() - 0.5);
    // Too few decimals would give neighbours the same text: 4.98 and 4.99 both read 5.0 with one
    // decimal.
    QVERIFY(QString::number(axis.firstTick, 'f', axis.decimals) !=
            QString::number(axis.firstTick + axis.step, 'f', axis.decimals));

    // Off again: the very picture of before.
    chart.setFitValues(false);
    QCOMPARE(paintChart(chart), spec);
}

void tst_ValueAxis::shiftDragZoomsValuesAndDoubleClickReturns()
{
    DMMChart chart;
    appendValues(chart, ripple(5.0, 0.02));
    showWithPlot(chart, 600, 300);
    chart.setFitValues(true);
    const QImage fitted = paintChart(chart);
    // Taken before the drag, as the zoom changes what yMin and yMax return.
    const double low = chart.yMin();
    const double high = chart.yMax();

    const QPoint from = inPlot(chart, 100, 100);
    const QPoint to = inPlot(chart, 300, 200);
    sendMouse(&chart, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // Built by hand to carry ShiftModifier, which the sendMouse calls here are not given.
    QMouseEvent release(QEvent::MouseButtonRelease, to, chart.mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&chart, &release);
    paintChart(chart);
    QVERIFY(chart.zoomed() && chart.valueZoomed());
    // The rectangle's middle third of the plot's height.
    const double expectedHigh = high - (high - low) * 100 / 299;
    // 300 rows have 299 steps between them, with yMax at row 0. The drag from row 100 to row 200
    // therefore keeps about 33 % to 67 % of the range, counted from the top.
    const double expectedLow = high - (high - low) * 200 / 299;
    // A hundredth of the range is about three rows of tolerance.
    QVERIFY(qAbs(chart.yMax() - expectedHigh) < (high - low) / 100);
    QVERIFY(qAbs(chart.yMin() - expectedLow) < (high - low) / 100);

    // The double click ends both zooms but not the fit, so the picture must equal the fitted one
    // and not the axis from 0.
    sendMouse(&chart, QEvent::MouseButtonDblClick, to, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!chart.zoomed() && !chart.valueZoomed());
    QCOMPARE(paintChart(chart), fitted);
}

QTEST_MAIN(tst_ValueAxis)
#include "tst_ValueAxis.moc"
