// SPDX-License-Identifier: GPL-3.0-or-later
// Draws one-pixel polylines straight into an image's pixels, as QPainter's raster engine does.
#include "PolylineRasterizer.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>

namespace {

enum Direction { NoDirection = 0, Down = 1, Up = 2, Right = 4, Left = 8 };
enum Cap { CapBegin = 1, CapEnd = 2 };

// Beyond this size the 16.16 positions across a segment no longer fit in an int.
constexpr int largestSide = 16384;

class Stroke
{
public:
    Stroke(QImage &image, QRgb color)
        : m_pixels(reinterpret_cast<quint32 *>(image.bits())),
          m_pixelsPerLine(image.bytesPerLine() / 4), m_width(image.width()),
          m_height(image.height()), m_color(color | 0xff000000u)
    {
    }

    void polyline(const QPolygon &vertices);

private:
    void line(const QPoint &from, const QPoint &to, int caps);
    // a runs along the axis stepped one pixel at a time, b across it.
    template <bool Vertical> void segment(int a1, int b1, int a2, int b2, int caps);
    void set(int x, int y)
    {
        // Pixels outside the image are dropped, as the engine clips them.
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            m_pixels[y * m_pixelsPerLine + x] = m_color;
    }

    quint32 *m_pixels;
    int m_pixelsPerLine;
    int m_width;
    int m_height;
    quint32 m_color;
    // The previous segment's last pixel and direction steer how the next one starts.
    bool m_hasLast = false;
    QPoint m_last;
    int m_lastDirection = NoDirection;
    bool m_lastAxisAligned = false;
};

void Stroke::polyline(const QPolygon &vertices)
{
    const int n = vertices.size();
    if (n == 1) {
        set(vertices.first().x(), vertices.first().y());
        return;
    }
    if (n == 0)
        return;
    // A polyline that ends where it starts counts as closed: no caps, and its first segment
    // joins on to its last one, whose end state is found by stepping it without setting pixels.
    const bool closed = vertices.first() == vertices.last();
    if (closed) {
        Stroke dry = *this;
        dry.m_width = dry.m_height = 0;
        dry.line(vertices.at(n - 2), vertices.at(n - 1), 0);
        m_hasLast = dry.m_hasLast;
        m_last = dry.m_last;
        m_lastDirection = dry.m_lastDirection;
        m_lastAxisAligned = dry.m_lastAxisAligned;
    }
    // Caps go to the first and last segment even where those have no length.
    int caps = closed ? 0 : CapBegin;
    for (int i = 1; i < n; ++i) {
        if (!closed && i == n - 1)
            caps |= CapEnd;
        line(vertices.at(i - 1), vertices.at(i), caps);
        caps = 0;
    }
}

void Stroke::line(const QPoint &from, const QPoint &to, int caps)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    if (std::abs(dx) < std::abs(dy))
        segment<true>(from.y(), from.x(), to.y(), to.x(), caps);
    else if (dx != 0)
        segment<false>(from.x(), from.y(), to.x(), to.y(), caps);
}

template <bool Vertical> void Stroke::segment(int a1, int b1, int a2, int b2, int caps)
{
    int direction = Vertical ? Down : Right;
    const bool backwards = a1 > a2;
    if (backwards) {
        // Stepped from the smaller end; the caps swap ends with it.
        std::swap(a1, a2);
        std::swap(b1, b2);
        caps = ((caps & CapBegin) << 1) | ((caps & CapEnd) >> 1);
        direction = Vertical ? Up : Left;
    }
    // Along the segment in 26.6 fixed point, across it in 16.16.
    int start = a1 * 64;
    int end = a2 * 64;
    // Images are small enough for this to fit in an int; most segments of a chart are straight.
    const int increment = b2 == b1 ? 0 : (b2 - b1) * 65536 / (a2 - a1);
    int b = b1 * 65536;

    // Turning back along the same axis caps the new segment where it starts.
    const int reverse = direction ^ (Vertical ? (Down | Up) : (Right | Left));
    if (m_lastDirection == reverse)
        caps |= backwards ? CapEnd : CapBegin;
    if (caps & CapBegin) {
        start -= 32;
        b -= increment >> 1;
    }
    if (caps & CapEnd)
        end += 32;
    int a = (start + 32) >> 6;
    int stop = (end + 32) >> 6;

    const int lastA = Vertical ? m_last.y() : m_last.x();
    const int lastB = Vertical ? m_last.x() : m_last.y();
    // A begin cap must not move the start off the pixel next to where the last segment ended.
    if ((caps & CapBegin) && m_hasLast && lastA == a + 1)
        ++a;
    if (a == stop)
        return;

    b += (a * 64 + (increment > 0 ? 32 : 0) - start) * increment >> 6;
    int firstA = a;
    int firstB = b >> 16;
    int endA = stop - 1;
    int endB = int((qint64(b) + qint64(stop - a - 1) * increment) >> 16);
    if (backwards) {
        std::swap(firstA, endA);
        std::swap(firstB, endB);
    }

    const bool axisAligned = std::abs(increment) < (1 << 14);
    if (m_hasLast) {
        if (firstA == lastA && firstB == lastB) {
            // The previous segment already set this pixel.
            if (backwards)
                --stop;
            else {
                ++a;
                b += increment;
            }
        } else if (m_lastDirection != direction &&
                   ((axisAligned && m_lastAxisAligned && lastA != firstA && lastB != firstB) ||
                    std::abs(lastA - firstA) > 1 || std::abs(lastB - firstB) > 1)) {
            // A change of direction would leave a gap: one more pixel closes it.
            if (backwards)
                ++stop;
            else {
                --a;
                b -= increment;
            }
        }
    }
    m_lastDirection = direction;
    m_lastAxisAligned = axisAligned;

    // At least one pixel, even where the joins above took the only one away.
    if (Vertical && increment == 0) {
        const int x = b >> 16;
        const int from = qMax(a, 0);
        const int to = qMin(qMax(stop, a + 1), m_height);
        if (x >= 0 && x < m_width) {
            quint32 *pixel = m_pixels + from * m_pixelsPerLine + x;
            for (int y = from; y < to; ++y, pixel += m_pixelsPerLine)
                *pixel = m_color;
        }
    } else {
        do {
            if (Vertical)
                set(b >> 16, a);
            else
                set(a, b >> 16);
            b += increment;
        } while (++a < stop);
    }

    m_hasLast = true;
    m_last = Vertical ? QPoint(endB, endA) : QPoint(endA, endB);
}

// Polylines that exercise every rule: short zigzags with reversals and diagonal gaps, the
// same closed, chart-like runs of one- and two-column steps, and long shallow or steep lines.
QPolygon awkwardPolyline(std::mt19937 &random, int kind)
{
    const int count = 1 + int(random() % 8);
    QPolygon polyline;
    int x = 12 + int(random() % 8);
    for (int i = 0; i < count; ++i) {
        switch (kind) {
        case 0:
        case 1:
            polyline << QPoint(12 + int(random() % 8), 12 + int(random() % 8));
            break;
        case 2:
            x += int(random() % 3) / 2;
            polyline << QPoint(x, 2 + int(random() % 36));
            break;
        default:
            polyline << QPoint(int(random() % 40), int(random() % 40));
            break;
        }
    }
    if (kind == 1)
        polyline << polyline.first();
    return polyline;
}

} // namespace

bool PolylineRasterizer::canDraw(const QImage &image, const QVector<QPolygon> &polylines,
                                 const QColor &color)
{
    if (image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (color.alpha() != 255 || image.width() > largestSide || image.height() > largestSide)
        return false;
    const unsigned width = unsigned(image.width());
    const unsigned height = unsigned(image.height());
    for (const QPolygon &polyline : polylines) {
        for (const QPoint &vertex : polyline) {
            // Negative coordinates wrap around to large ones.
            if (unsigned(vertex.x()) >= width || unsigned(vertex.y()) >= height)
                return false;
        }
    }
    return matchesPainter();
}

void PolylineRasterizer::draw(QImage &image, const QPolygon &polyline, QRgb color)
{
    Stroke(image, color).polyline(polyline);
}

bool PolylineRasterizer::matchesPainter()
{
    static const bool matches = [] {
        // Each polyline gets a cell of its own with room for a filled gap or a cap around it,
        // so that one painter per image serves a hundred of them.
        constexpr int cell = 44;
        constexpr int cellsPerSide = 10;
        std::mt19937 random(1215);
        const QRgb color = qRgb(250, 150, 0);
        QImage expected(cell * cellsPerSide, cell * cellsPerSide, QImage::Format_RGB32);
        QImage drawn(expected.size(), expected.format());
        for (int image = 0; image < 8; ++image) {
            expected.fill(Qt::white);
            drawn.fill(Qt::white);
            QPainter painter(&expected);
            painter.setPen(QPen(QColor(color), 1));
            for (int i = 0; i < cellsPerSide * cellsPerSide; ++i) {
                const QPolygon polyline =
                    awkwardPolyline(random, i % 4)
                        .translated(2 + i % cellsPerSide * cell, 2 + i / cellsPerSide * cell);
                if (polyline.size() == 1)
                    painter.drawPoint(polyline.first());
                else
                    painter.drawPolyline(polyline);
                draw(drawn, polyline, color);
            }
            painter.end();
            if (drawn != expected)
                return false;
        }
        return true;
    }();
    return matches;
}
