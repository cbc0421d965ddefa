// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the direct polyline drawing against QPainter, and of where it may be used.
#include "PolylineRasterizer.h"

#include <QPainter>
#include <QTest>
#include <functional>
#include <random>

namespace {

// Draws random polylines twice, once with QPainter and once with PolylineRasterizer::draw, and
// demands identical images. Each data row pairs a generator for one shape of polyline with an
// image format, and the test calls that generator over and over with one seeded random engine. A
// second table varies format, colour and one vertex, and compares canDraw's answer with the
// expected one.
const QRgb lineColor = qRgb(250, 150, 0);
// Valid coordinates run from 0 to 47. The 47s and 48s written out in the data rows depend on this
// size and must change with it.
const QSize imageSize(48, 48);

using Generator = std::function<QPolygon(std::mt19937 &)>;

int below(std::mt19937 &random, int n)
{
    // Gives 0 to n - 1. n must be positive, as 0 would divide by zero.
    return int(random() % unsigned(n));
}

QPolygon randomPolyline(std::mt19937 &random, int maxCount, const std::function<QPoint()> &next)
{
    // At least one vertex, so callers may use first() on the result: a maxCount of 12 gives 1 to
    // 12.
    const int count = 1 + below(random, maxCount);
    QPolygon polyline;
    for (int i = 0; i < count; ++i)
        polyline << next();
    return polyline;
}

QString describe(const QPolygon &polyline)
{
    QStringList vertices;
    for (const QPoint &p : polyline)
        vertices << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    return vertices.join(QLatin1Char(' '));
}

} // namespace

// Lets a std::function pass through a QTest data column and QFETCH.
Q_DECLARE_METATYPE(Generator)

class TestPolylineRasterizer : public QObject
{
    Q_OBJECT

private slots:
    void drawsWhatQPainterDraws_data();
    void drawsWhatQPainterDraws();
    void canDrawOnlyWhereExact_data();
    void canDrawOnlyWhereExact();
};

void TestPolylineRasterizer::drawsWhatQPainterDraws_data()
{
    QTest::addColumn<Generator>("generator");
    QTest::addColumn<QImage::Format>("format");

    // Close together, so that segments reverse, share pixels and meet diagonally.
    const Generator zigzag = [](std::mt19937 &r) {
        return randomPolyline(r, 12, [&] { return QPoint(20 + below(r, 8), 20 + below(r, 8)); });
    };
    QTest::newRow("zigzags") << zigzag << QImage::Format_RGB32;
    QTest::newRow("zigzags, premultiplied") << zigzag << QImage::Format_ARGB32_Premultiplied;
    // zigzag is captured by copy because the generator runs after this function has returned. A
    // single vertex comes back as two equal ones, which takes the drawPolyline branch of the test
    // instead of drawPoint.
    QTest::newRow("closed") << Generator([=](std::mt19937 &r) {
        QPolygon polyline = zigzag(r);
        return polyline << polyline.first();
    }) << QImage::Format_RGB32;
    // What the chart draws: runs of vertices one column apart or in the same column.
    QTest::newRow("chart columns") << Generator([](std::mt19937 &r) {
        int x = 2 + below(r, 8);
        return randomPolyline(r, 40, [&] {
            // Integer division turns 0, 1 and 2 into 0, 0 and 1, so about one vertex in three
            // moves on a column. x is declared outside the inner lambda to carry over from vertex
            // to vertex.
            x += below(r, 3) / 2;
            return QPoint(x, below(r, 48));
        });
    }) << QImage::Format_RGB32;
    QTest::newRow("long lines") << Generator([](std::mt19937 &r) {
        return randomPolyline(r, 6, [&] { return QPoint(below(r, 48), below(r, 48)); });
    }) << QImage::Format_RGB32;
    // A gap filled at a turn or a cap may fall outside the image; both must drop it.
    QTest::newRow("on the edges") << Generator([](std::mt19937 &r) {
        return randomPolyline(r, 8, [&] {
            const int edge = below(r, 2) * 47;
            // One time in three anywhere along the edge, otherwise at a corner or one pixel from
            // it: 0 or 1 for edge 0, 47 or 46 for edge 47.
            const int along =
                below(r, 3) == 0 ? below(r, 48) : edge + (edge ? -below(r, 2) : below(r, 2));
            return below(r, 2) ? QPoint(edge, along) : QPoint(along, edge);
        });
    }) << QImage::Format_RGB32;
}

void TestPolylineRasterizer::drawsWhatQPainterDraws()
{
    QFETCH(Generator, generator);
    QFETCH(QImage::Format, format);

    // Seeded with the first character of the row's name, so runs repeat. Both zigzag rows start
    // with 'z' and thus draw the same polylines in either format.
    std::mt19937 random(QTest::currentDataTag()[0]);
    QImage expected(imageSize, format);
    QImage drawn(imageSize, format);
    for (int i = 0; i < 20000; ++i) {
        const QPolygon polyline = generator(random);
        // Both images start white each time, so a difference comes from this polyline alone.
        expected.fill(Qt::white);
        drawn.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is compared.
            QPainter painter(&expected);
            painter.setPen(QPen(QColor(lineColor), 1));
            // QPainter draws nothing for a polyline of fewer than two points, so a lone vertex
            // needs drawPoint.
            if (polyline.size() == 1)
                painter.drawPoint(polyline.first());
            else
                painter.drawPolyline(polyline);
        }
        PolylineRasterizer::draw(drawn, polyline, lineColor);
        QVERIFY2(drawn == expected, qPrintable(describe(polyline)));
    }
    QVERIFY(PolylineRasterizer::matchesPainter());
}

void TestPolylineRasterizer::canDrawOnlyWhereExact_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QPoint>("vertex");
    QTest::addColumn<bool>("can");

    const QColor opaque(lineColor);
    // The last column and the first row: vertices on the border still count as inside.
    const QPoint inside(47, 0);
    QTest::newRow("32-bit, opaque, inside") << QImage::Format_RGB32 << opaque << inside << true;
    QTest::newRow("premultiplied")
        << QImage::Format_ARGB32_Premultiplied << opaque << inside << true;
    QTest::newRow("not premultiplied") << QImage::Format_ARGB32 << opaque << inside << false;
    QTest::newRow("16-bit") << QImage::Format_RGB16 << opaque << inside << false;
    QTest::newRow("translucent") << QImage::Format_RGB32 << QColor(250, 150, 0, 128) << inside
                                 << false;
    // 48 is the first column outside, as -1 is the first row outside in the next case.
    QTest::newRow("right of the image") << QImage::Format_RGB32 << opaque << QPoint(48, 3) << false;
    QTest::newRow("above the image") << QImage::Format_RGB32 << opaque << QPoint(3, -1) << false;
}

void TestPolylineRasterizer::canDrawOnlyWhereExact()
{
    QFETCH(QImage::Format, format);
    QFETCH(QColor, color);
    QFETCH(QPoint, vertex);
    QFETCH(bool, can);

    const QImage image(imageSize, format);
    QPolygon first;
    first << QPoint(1, 1) << QPoint(2, 9);
    QPolygon second;
    // The tested vertex sits in the middle of the second polyline, so checking the first polyline
    // or the end points alone would miss it.
    second << QPoint(5, 5) << vertex << QPoint(6, 7);
    const QVector<QPolygon> polylines = {first, second};
    QCOMPARE(PolylineRasterizer::canDraw(image, polylines, color), can);
}

QTEST_MAIN(TestPolylineRasterizer)
#include "tst_PolylineRasterizer.moc"
