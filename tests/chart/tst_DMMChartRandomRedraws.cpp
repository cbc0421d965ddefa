// SPDX-License-Identifier: GPL-3.0-or-later
// Random sequences of appends, breaks, zooms and resizes, with points spaced by number or placed
// by time with pauses: every redraw of the reduced line against the same chart drawing every
// vertex.
#include "ChartFixture.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <random>

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Several times slower there; still hundreds of redraws of the awkward kinds.
constexpr int stepCount = 1500;
#else
constexpr int stepCount = 12000;
#endif
// Beyond this many points the chart starts again, so that redraws stay cheap.
constexpr int largestSeries = 8000;

// Readings that often stay within a few rows per pixel column and turn on them: noise of a
// size that changes now and then on a slowly moving level, sometimes on a few levels only.
class Signal
{
public:
    explicit Signal(std::mt19937 &random) : m_random(random) { changeKind(); }

    double next()
    {
        if (below(400) == 0)
            changeKind();
        m_level += m_drift * m_normal(m_random);
        double v = m_level + m_noise * m_normal(m_random);
        if (m_quantum > 0)
            v = std::round(v / m_quantum) * m_quantum;
        // A lone spike now and then sets a new extreme, which moves every row.
        if (below(1500) == 0)
            v += (below(2) ? 1 : -1) * 30.0;
        return v;
    }
    int below(int n) { return int(m_random() % unsigned(n)); }

private:
    void changeKind()
    {
        static const double noises[] = {0.02, 0.1, 0.4, 1.5};
        static const double quanta[] = {0.0, 0.0, 0.25, 1.0};
        m_noise = noises[below(4)];
        m_quantum = quanta[below(4)];
        m_drift = below(3) == 0 ? 0.0 : 0.05;
    }

    std::mt19937 &m_random;
    std::normal_distribution<double> m_normal{0.0, 1.0};
    double m_level = 0.0;
    double m_noise = 0.1;
    double m_quantum = 0.0;
    double m_drift = 0.0;
};

double breakValue(int kind)
{
    switch (kind) {
    case 0:
        return std::numeric_limits<double>::quiet_NaN();
    case 1:
        return std::numeric_limits<double>::infinity();
    default:
        return -std::numeric_limits<double>::infinity();
    }
}

} // namespace

class TestDMMChartRandomRedraws : public QObject
{
    Q_OBJECT

private slots:
    void everyRedrawMatchesDrawingEveryVertex_data();
    void everyRedrawMatchesDrawingEveryVertex();
};

void TestDMMChartRandomRedraws::everyRedrawMatchesDrawingEveryVertex_data()
{
    QTest::addColumn<bool>("timeAxis");
    QTest::newRow("by number") << false;
    QTest::newRow("by time") << true;
}

void TestDMMChartRandomRedraws::everyRedrawMatchesDrawingEveryVertex()
{
    QFETCH(bool, timeAxis);
    const unsigned seed = 1717;
    std::mt19937 random(seed);
    Signal signal(random);
    auto below = [&](int n) { return signal.below(n); };

    DMMChart chart;
    chart.setTimeAxis(timeAxis);
    showWithPlot(chart, 300, 160);
    // On the time axis: readings about 100 ms apart, now and then equal stamps, a pause or a
    // long stop, which break the line wherever they fall.
    QDateTime clock = pointTime(0);
    auto appendOne = [&](double value) {
        if (!timeAxis) {
            appendValues(chart, {value});
            return;
        }
        const int kind = below(200);
        clock = clock.addMSecs(kind < 4    ? 0
                               : kind < 8  ? 500 + below(5000)
                               : kind == 8 ? 3600000
                                           : 95 + below(10));
        chart.appendPoint(new ChartPoint(value, QString::number(value), clock,
                                         QStringLiteral("DCV"), QStringLiteral("V")),
                          0);
    };
    auto append = [&](int count) {
        for (int i = 0; i < count; ++i)
            appendOne(signal.next());
    };
    append(1000);

    QString lastStep;
    for (int step = 0; step < stepCount; ++step) {
        const int choice = below(100);
        if (chart.lines().first()->pointCount() > largestSeries) {
            lastStep = QStringLiteral("cleared and refilled");
            chart.clearData();
            append(1 + below(3000));
        } else if (choice < 55) {
            // Readings one by one: the newest column changes with every redraw.
            lastStep = QStringLiteral("one reading");
            append(1);
        } else if (choice < 75) {
            const int count = below(4) == 0 ? 1 + below(2000) : 2 + below(40);
            lastStep = QStringLiteral("%1 readings").arg(count);
            append(count);
        } else if (choice < 83) {
            // A break ends a run: its last column is a run's last column too.
            const int count = below(3);
            lastStep = QStringLiteral("a break and %1 readings").arg(count);
            appendOne(breakValue(below(3)));
            append(count);
        } else if (choice < 89) {
            const QSize plot = chart.plotRect().size();
            const int x = below(qMax(plot.width() / 2, 1));
            const int y = below(qMax(plot.height() / 2, 1));
            const QPoint to(x + 2 + below(qMax(plot.width() - x - 2, 1)),
                            y + 2 + below(qMax(plot.height() - y - 2, 1)));
            lastStep = QStringLiteral("zoom from (%1,%2) to (%3,%4)")
                           .arg(x)
                           .arg(y)
                           .arg(to.x())
                           .arg(to.y());
            drag(chart, inPlot(chart, x, y), inPlot(chart, to.x(), to.y()));
        } else if (choice < 93) {
            lastStep = QStringLiteral("zoom left");
            drag(chart, inPlot(chart, 200, 100), inPlot(chart, 10, 10));
        } else {
            const QSize size(40 + below(500), 30 + below(260));
            lastStep = QStringLiteral("resize to %1x%2 plot").arg(size.width()).arg(size.height());
            chart.resize(size + QSize(chart.leftMargin() + chart.rightMargin(),
                                      chart.topMargin() + chart.bottomMargin()));
        }

        const QImage reduced = paintChart(chart);
        // The breaks kept from redraw to redraw are those of the view found afresh.
        if (timeAxis) {
            const TimeAxis &axis = *chart.timePlacement();
            const QVector<qint64> &times = axis.times();
            const qint64 median =
                TimeAxis::medianInterval(times, chart.viewStart(), chart.viewEnd());
            QVector<int> breaks;
            for (int i = chart.viewStart() + 1; median > 0 && i <= chart.viewEnd(); ++i) {
                if (times.at(i) - times.at(i - 1) > TimeAxis::breakFactor * median)
                    breaks.append(i);
            }
            QVERIFY2(axis.breaks() == breaks, qPrintable(lastStep));
        }
        chart.setColumnReduction(false);
        const QImage everyVertex = paintChart(chart);
        chart.setColumnReduction(true);
        QVERIFY2(reduced == everyVertex,
                 qPrintable(QStringLiteral("seed %1, step %2 (%3), %4 points")
                                .arg(seed)
                                .arg(step)
                                .arg(lastStep)
                                .arg(chart.lines().first()->pointCount())));
    }
}

QTEST_MAIN(TestDMMChartRandomRedraws)
#include "tst_DMMChartRandomRedraws.moc"
