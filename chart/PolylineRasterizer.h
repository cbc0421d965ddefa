// SPDX-License-Identifier: GPL-3.0-or-later
// Draws one-pixel polylines straight into an image's pixels, as QPainter's raster engine does.
#pragma once

#include <QColor>
#include <QImage>
#include <QPolygon>
#include <QVector>

// QPainter spends most of a chart redraw on its per-segment and per-pixel bookkeeping for the
// few thousand short segments of a reduced line. This class sets the same pixels for aliased
// polylines with integer vertices, a solid opaque pen of width 1 and no transform or clip: it
// follows the raster engine's stepping in 16.16 fixed point, its half-pixel caps at the ends
// and where a line reverses, and its join rules (a pixel shared with the previous segment is
// set once, a diagonal gap at a change of direction is filled, a closed polyline starts from
// where its last segment ends). Whether this Qt still draws so is checked once at run time.
class PolylineRasterizer
{
public:
    // Whether draw() sets exactly the pixels QPainter would for these polylines in image: the
    // image holds 32-bit pixels, the colour is opaque, every vertex lies inside the image and
    // this Qt draws as this class does.
    static bool canDraw(const QImage &image, const QVector<QPolygon> &polylines,
                        const QColor &color);
    // Draws as QPainter's drawPolyline with QPen(color, 1), or drawPoint for a single vertex.
    static void draw(QImage &image, const QPolygon &polyline, QRgb color);
    // Whether QPainter draws a fixed set of awkward polylines exactly as draw() does.
    static bool matchesPainter();
};
