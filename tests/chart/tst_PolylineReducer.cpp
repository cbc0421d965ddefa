// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of both column reductions against QPainter drawing every vertex of small polylines.
#include "ColumnReduction.h"
#include "MinMaxBlocks.h"
#include "PolylineReducer.h"

#include <QPainter>
#include <QTest>
#include <random>

namespace {

const QRgb lineColor = qRgb(250, 150, 0);
// Each case gets a cell of its own, with room around it for caps and filled gaps.
constexpr int cellWidth = 40;
constexpr int cellHeight = 16;
constexpr int cellsPerSide = 16;
constexpr int margin = 4;

// A few points per pixel column on a few rows: runs on one row, reversals, turns on the
// extremes and columns of every length are common, as in a zoomed-out chart.
struct Case
{
    QVector<double> values;
    double xStep = 1.0;
};

Case randomCase(std::mt19937 &random)
{
    static const double steps[] = {1.0, 0.5, 1.0 / 3, 0.25, 0.2, 1.0 / 7, 0.37, 0.61, 2.0, 1.3};
    Case c;
    c.xStep = steps[random() % (sizeof steps / sizeof *steps)];
    const int count = 1 + int(random() % 24);
    const int rows = 2 + int(random() % 7);
    for (int i = 0; i < count; ++i)
        c.values.append(-double(random() % unsigned(rows)));
    return c;
}

// The mapping that puts case i into its cell: rows are -value, one point per xStep pixels.
ColumnReduction mappingFor(const MinMaxBlocks &values, const Case &c, int i)
{
    const int left = margin + i % cellsPerSide * cellWidth;
    const int top = margin + i / cellsPerSide * cellHeight;
    return ColumnReduction(values, 0, c.xStep, left, top, 1.0, 1.0);
}

void drawPolyline(QPainter &painter, const QPolygon &polyline)
{
    if (polyline.size() == 1)
        painter.drawPoint(polyline.first());
    else
        painter.drawPolyline(polyline);
}

QString describe(const QPolygon &polyline)
{
    QStringList vertices;
    for (const QPoint &p : polyline)
        vertices << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    return vertices.join(QLatin1Char(' '));
}

QImage blankImage()
{
    QImage image(cellWidth * cellsPerSide, cellHeight * cellsPerSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QRect cell(int i)
{
    return QRect(i % cellsPerSide * cellWidth, i / cellsPerSide * cellHeight, cellWidth,
                 cellHeight);
}

} // namespace

class TestPolylineReducer : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheDirectionIntoTheLastColumn_data();
    void keepsTheDirectionIntoTheLastColumn();
    void randomPolylinesDrawTheSamePixels();
};

void TestPolylineReducer::keepsTheDirectionIntoTheLastColumn_data()
{
    QTest::addColumn<QPolygon>("polyline");

    // Reaching the second-to-last row from below, not from above, leaves the end uncapped.
    QTest::newRow("one column") << QPolygon({{5, 13}, {5, 14}, {5, 12}, {5, 12}, {5, 13}, {5, 11}});
    QTest::newRow("last of two columns")
        << QPolygon({{4, 12}, {5, 13}, {5, 14}, {5, 12}, {5, 12}, {5, 13}, {5, 11}});
}

void TestPolylineReducer::keepsTheDirectionIntoTheLastColumn()
{
    QFETCH(QPolygon, polyline);

    PolylineReducer reducer;
    for (const QPoint &vertex : polyline)
        reducer.append(vertex.x(), vertex.y());
    const QPolygon reduced = reducer.take();
    QImage expected(24, 24, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QImage drawn = expected;
    for (auto pair : {qMakePair(&expected, polyline), qMakePair(&drawn, reduced)}) {
        QPainter painter(pair.first);
        painter.setPen(QPen(QColor(lineColor), 1));
        drawPolyline(painter, pair.second);
    }
    QVERIFY(expected.pixel(5, 12) == lineColor);
    QVERIFY(expected.pixel(5, 11) != lineColor);
    QVERIFY2(drawn == expected, qPrintable(describe(reduced)));
}

// Many small polylines a cell each, drawn three times: every vertex, the streaming reduction
// and the one from range queries; a differing cell names its case.
void TestPolylineReducer::randomPolylinesDrawTheSamePixels()
{
    std::mt19937 random(1717);
    for (int round = 0; round < 40; ++round) {
        QVector<Case> cases;
        QVector<QPolygon> every;
        QVector<QPolygon> streamed;
        QVector<QPolygon> queried;
        for (int i = 0; i < cellsPerSide * cellsPerSide; ++i) {
            const Case c = randomCase(random);
            MinMaxBlocks values;
            for (double v : c.values)
                values.append(v);
            const ColumnReduction mapping = mappingFor(values, c, i);
            QPolygon vertices;
            PolylineReducer reducer;
            for (int k = 0; k < c.values.size(); ++k) {
                const QPoint vertex(mapping.column(k), mapping.row(c.values.at(k)));
                vertices << vertex;
                reducer.append(vertex.x(), vertex.y());
            }
            cases << c;
            every << vertices;
            streamed << reducer.take();
            queried << mapping.run(0, c.values.size() - 1);
            // Both keep the vertices one rule names.
            QVERIFY2(streamed.last() == queried.last(),
                     qPrintable(QStringLiteral("%1: %2 streamed, %3 queried")
                                    .arg(describe(vertices), describe(streamed.last()),
                                         describe(queried.last()))));
        }
        QImage images[3] = {blankImage(), blankImage(), blankImage()};
        const QVector<QPolygon> *polylines[3] = {&every, &streamed, &queried};
        for (int k = 0; k < 3; ++k) {
            QPainter painter(&images[k]);
            painter.setPen(QPen(QColor(lineColor), 1));
            for (const QPolygon &polyline : *polylines[k])
                drawPolyline(painter, polyline);
        }
        const char *names[3] = {"", "streamed", "queried"};
        for (int k = 1; k < 3; ++k) {
            if (images[k] == images[0])
                continue;
            for (int i = 0; i < cases.size(); ++i) {
                QVERIFY2(images[k].copy(cell(i)) == images[0].copy(cell(i)),
                         qPrintable(QStringLiteral("%1 %2 reduced to %3")
                                        .arg(describe(every.at(i)), names[k],
                                             describe(polylines[k]->at(i)))));
            }
        }
    }
}

QTEST_MAIN(TestPolylineReducer)
#include "tst_PolylineReducer.moc"
