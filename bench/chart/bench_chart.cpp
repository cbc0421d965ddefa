// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark: full chart redraw with every vertex, with the column-reduced polyline and with
// Qt Charts, at growing point counts; the column work of a reduced redraw alone; and the cost
// of a hover repaint; the statistics of a zoomed span; redraw and hover on the time axis.
#include "ChartLine.h"
#include "ChartPoint.h"
#include "DMMChart.h"
#include "SpanStatistics.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QImage>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

const QSize chartSize(1000, 600);

QVector<double> randomWalk(int count)
{
    std::mt19937 random(42);
    std::normal_distribution<double> step(0.0, 1.0);
    QVector<double> values;
    values.reserve(count);
    double v = 0.0;
    for (int i = 0; i < count; ++i) {
        v += step(random);
        values.append(v);
    }
    return values;
}

ChartPoint *makePoint(double value, int i)
{
    static const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    return new ChartPoint(value, QString::number(value), start.addSecs(i), QStringLiteral("DCV"),
                          QStringLiteral("V"));
}

double medianMs(QVector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return nanoseconds.at(nanoseconds.size() / 2) / 1e6;
}

void setUpChart(DMMChart &chart, const QVector<double> &values)
{
    chart.setLeftMargin(88);
    chart.setBottomMargin(66);
    chart.setYTitle(QStringLiteral("Value"));
    chart.setXTitle(QStringLiteral("Date/Time"));
    chart.setFrameStyle(22);
    chart.setDecimals(2);
    chart.resize(chartSize);
    chart.show();
    for (int i = 0; i < values.size(); ++i)
        chart.appendPoint(makePoint(values.at(i), i), 0);
}

// One redraw as the window does it: one reading appended, the whole chart composed.
qint64 appendAndRenderNs(DMMChart &chart, QImage &target)
{
    QElapsedTimer clock;
    clock.start();
    chart.appendPoint(makePoint(0.0, chart.lines().first()->pointCount()), 0);
    chart.render(&target);
    return clock.nsecsElapsed();
}

double dmmChartRedrawMs(DMMChart &chart, int rounds)
{
    QImage target(chartSize, QImage::Format_ARGB32_Premultiplied);
    QVector<qint64> times;
    for (int r = 0; r < rounds; ++r)
        times.append(appendAndRenderNs(chart, target));
    return medianMs(times);
}

// Reduced redraws of every chart in turn, round after round, after a few rounds to warm up:
// a machine that speeds up or slows down during the run then weighs on every size alike, so
// their ratios compare like with like.
QVector<double> interleavedRedrawMs(const QVector<DMMChart *> &charts, int rounds)
{
    constexpr int warmUpRounds = 10;
    QImage target(chartSize, QImage::Format_ARGB32_Premultiplied);
    QVector<QVector<qint64>> times(charts.size());
    for (int r = 0; r < warmUpRounds + rounds; ++r) {
        for (int c = 0; c < charts.size(); ++c) {
            const qint64 ns = appendAndRenderNs(*charts.at(c), target);
            if (r >= warmUpRounds)
                times[c].append(ns);
        }
    }
    QVector<double> medians;
    for (const QVector<qint64> &chartTimes : qAsConst(times))
        medians.append(medianMs(chartTimes));
    return medians;
}

// The column work of a reduced redraw alone, after one appended reading, without painting.
double reductionMs(DMMChart &chart, int rounds, int *vertices)
{
    QVector<qint64> times;
    int next = chart.lines().first()->pointCount();
    for (int r = 0; r < rounds; ++r) {
        chart.appendPoint(makePoint(0.0, next++), 0);
        chart.resetViewRange();
        chart.prepareLayout();
        QElapsedTimer clock;
        clock.start();
        const QVector<QPolygon> polylines = chart.linePolylines(chart.lines().first(), true);
        times.append(clock.nsecsElapsed());
        *vertices = 0;
        for (const QPolygon &polyline : polylines)
            *vertices += polyline.size();
    }
    return medianMs(times);
}

double qtChartsRedrawMs(const QVector<double> &values, int rounds)
{
    QVector<QPointF> points;
    points.reserve(values.size());
    double lo = 0.0;
    double hi = 0.0;
    for (int i = 0; i < values.size(); ++i) {
        points.append(QPointF(i, values.at(i)));
        lo = qMin(lo, values.at(i));
        hi = qMax(hi, values.at(i));
    }

    auto *series = new QtCharts::QLineSeries;
    series->replace(points);
    auto *chart = new QtCharts::QChart;
    chart->legend()->hide();
    chart->addSeries(series);
    auto *axisX = new QtCharts::QValueAxis;
    auto *axisY = new QtCharts::QValueAxis;
    axisX->setRange(0, values.size() + rounds);
    axisY->setRange(lo, hi);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisX);
    series->attachAxis(axisY);

    QtCharts::QChartView view(chart);
    view.resize(chartSize);
    view.show();
    QCoreApplication::processEvents();

    QImage target(chartSize, QImage::Format_ARGB32_Premultiplied);
    QVector<qint64> times;
    int next = values.size();
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        series->append(next++, 0.0);
        QPainter painter(&target);
        view.render(&painter);
        painter.end();
        times.append(clock.nsecsElapsed());
    }
    return medianMs(times);
}

double hoverRepaintMs(DMMChart &chart, int rounds)
{
    QImage target(chartSize, QImage::Format_ARGB32_Premultiplied);
    chart.render(&target);
    const QRect plot = chart.plotRect();
    QVector<qint64> times;
    for (int r = 0; r < rounds; ++r) {
        // Alternate between two points, so each move lands on another point.
        const QPoint pos(plot.left() + (r % 2 ? plot.width() / 3 : plot.width() / 2),
                         plot.center().y());
        QElapsedTimer clock;
        clock.start();
        QMouseEvent move(QEvent::MouseMove, pos, chart.mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &move);
        chart.render(&target);
        times.append(clock.nsecsElapsed());
    }
    return medianMs(times);
}

// The statistics of a span that starts and ends inside blocks, as a zoom leaves it.
double statsVisibleMs(const DMMChart &chart, int rounds)
{
    const ChartLine &line = *chart.lines().first();
    QVector<qint64> times;
    volatile double sink = 0.0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        const SpanStatistics span = SpanStatistics::of(line, 123 + r, line.pointCount() - 4567 + r);
        times.append(clock.nsecsElapsed());
        sink = sink + span.values.standardDeviation();
    }
    return medianMs(times);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QList<QPair<int, QString>> sizes = {
        {1000, "1k"}, {10000, "10k"}, {100000, "100k"}, {1000000, "1m"}};
    QVector<QVector<double>> values;
    QVector<DMMChart *> charts;
    for (const auto &size : sizes) {
        values.append(randomWalk(size.first));
        charts.append(new DMMChart);
        setUpChart(*charts.last(), values.last());
    }
    // Cheap enough for many rounds, which steadies the medians on a busy machine.
    const QVector<double> reduced = interleavedRedrawMs(charts, 101);

    for (int s = 0; s < sizes.size(); ++s) {
        const int count = sizes.at(s).first;
        const int rounds = count >= 1000000 ? 5 : 11;
        const QByteArray tag = sizes.at(s).second.toLatin1();
        DMMChart &chart = *charts.at(s);

        chart.setColumnReduction(false);
        const double everyVertex = dmmChartRedrawMs(chart, rounds);
        chart.setColumnReduction(true);
        int vertices = 0;
        const double reduction = reductionMs(chart, 101, &vertices);
        const double qtCharts = qtChartsRedrawMs(values.at(s), rounds);

        std::printf("every_vertex_ms_%s: %.3f\n", tag.constData(), everyVertex);
        std::printf("reduced_ms_%s: %.3f\n", tag.constData(), reduced.at(s));
        std::printf("reduction_ms_%s: %.3f\n", tag.constData(), reduction);
        // What is left to rasterize: the polylines' vertices.
        std::printf("reduced_vertices_%s: %d\n", tag.constData(), vertices);
        std::printf("qtcharts_ms_%s: %.3f\n", tag.constData(), qtCharts);
        std::printf("every_vertex_vs_reduced_%s: %.2f\n", tag.constData(),
                    everyVertex / reduced.at(s));
        std::printf("qtcharts_vs_reduced_%s: %.2f\n", tag.constData(), qtCharts / reduced.at(s));
        if (count == 1000000) {
            std::printf("reduced_growth_1m_vs_1k: %.2f\n", reduced.at(s) / reduced.first());
            std::printf("hover_repaint_ms: %.3f\n", hoverRepaintMs(chart, 101));
            std::printf("stats_visible_ms_1m: %.3f\n", statsVisibleMs(chart, 101));
            // The same chart with its points placed by their time stamps.
            chart.setTimeAxis(true);
            std::printf("time_axis_reduced_ms_1m: %.3f\n", dmmChartRedrawMs(chart, 11));
            std::printf("time_axis_hover_repaint_ms: %.3f\n", hoverRepaintMs(chart, 101));
            chart.setTimeAxis(false);
        }
        std::fflush(stdout);
    }
    qDeleteAll(charts);
    return 0;
}
