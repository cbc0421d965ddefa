// SPDX-License-Identifier: GPL-3.0-or-later
// The chart widget: readings against time, drawn from cached layers, with hover and zoom.
#include "DMMChart.h"

#include "ChartAxesPainter.h"
#include "ChartLine.h"
#include "ChartPoint.h"
#include "LinePolylines.h"
#include "PolylineRasterizer.h"
#include "SafeFileWriter.h"
#include "pickUnitPrefix.h"
#include "toPixel.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QImageWriter>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// Hovering onto another point restarts this countdown; when it runs out, slotTmrIndicatorTimeout
// hides the label.
constexpr int indicatorTimeoutMs = 6000;
// Grid lines lie at least this far apart. computeGrid takes the smallest listed step that reaches
// the distance, so a plot of 500 pixels with 100 points (5 pixels each) gets a line every 20
// points, 100 pixels apart, because 10 points would give only 50 pixels.
constexpr double xDivisionMinimumPixels = 80.0;
constexpr double yDivisionMinimumPixels = 30.0;

// Smallest multiple of 50 whose product with step reaches minimum, or a non-finite value.
// Computed in closed form: counting up would take billions of rounds for a tiny step.
double smallestMultipleOf50(double step, double minimum)
{
    // With step 0.5 and minimum 80 the quotient is 3.2, rounded up to 4, so m is 200: 200 points
    // cover 100 pixels, while 150 would cover only 75.
    double m = 50.0 * std::ceil(minimum / (50.0 * step));
    // A tiny step can push the quotient to infinity. It is handed back as it is, and both callers
    // turn it into "no grid".
    if (!std::isfinite(m))
        return m;
    // For a huge step the quotient can underflow to zero, and a step of zero would be no step at
    // all.
    m = qMax(m, 50.0);
    // Below 2^52 adding or removing 50 is exact, so rounding of the quotient can be mended.
    if (m < 4e15) {
        // A quotient rounded slightly upwards makes ceil land one multiple too high, and one
        // rounded downwards lands too low; the two loops undo either case.
        while (m > 50.0 && (m - 50.0) * step >= minimum)
            m -= 50.0;
        while (m * step < minimum)
            m += 50.0;
    }
    return m;
}

// NaN fails the comparison with zero, so zero, negative, infinite and NaN steps are all refused
// here.
bool isUsableStep(double step)
{
    return step > 0.0 && std::isfinite(step);
}

} // namespace

// The first line is created here and stays for the widget's life, which is why layout and mouse
// handling may call m_lines.first() without a check. The timer is a child of the widget and goes
// with it, whereas the lines are deleted in the destructor.
DMMChart::DMMChart(QWidget *parent) : QFrame(parent), m_tmrIndicator(new QTimer(this))
{
    m_lines.append(new ChartLine);
    m_tmrIndicator->setObjectName(QStringLiteral("tmrIndicator"));
    m_tmrIndicator->setSingleShot(true);
    connect(m_tmrIndicator, &QTimer::timeout, this, &DMMChart::slotTmrIndicatorTimeout);
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // no label.
    setAttribute(Qt::WA_MouseTracking);
    // Every paint covers the whole widget, so a new reading repaints the chart alone and not
    // the dock and window behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

DMMChart::~DMMChart()
{
    qDeleteAll(m_lines);
}

// The point is stored at once, but a drag or a zoom keeps the present picture: a new layout would
// rescale the plot under the rectangle being dragged, and a zoomed view has a fixed range.
// mouseReleaseEvent and resetZoom mark the axes dirty, so a view that is not zoomed then catches
// up.
void DMMChart::appendPoint(ChartPoint *point, int line)
{
    m_lines.at(line)->appendPoint(point);
    if (!m_selecting && !m_zoomed) {
        m_axesDirty = true;
        update();
    }
    emit contentChanged();
}

// Bulk form of appendPoint: both containers are passed on as rvalues, so the caller must not count
// on their contents afterwards. No contentChanged is emitted here.
void DMMChart::appendPoints(PackedReadings &&points, MinMaxBlocks &&values, int line)
{
    m_lines.at(line)->appendPoints(std::move(points), std::move(values));
    if (!m_selecting && !m_zoomed) {
        m_axesDirty = true;
        update();
    }
}

void DMMChart::clearData()
{
    {
        // paintEvent holds the same mutex while it composes the layers, so points do not vanish in
        // the middle of a layout. The block ends before the signal below, so a directly connected
        // slot runs without the lock.
        QMutexLocker locker(&m_mutex);
        for (ChartLine *line : qAsConst(m_lines)) {
            line->deletePoints();
            // Offsets of deleted points must not steer a zoom that ends before the next paint.
            line->clearPixelOffsets();
        }
        m_timeAxis.clear();
        // A zoom range would name points that no longer exist.
        m_zoomed = false;
        // Start 0 with end -1 is the empty range: computeRanges then finds a difference of -1 and
        // leaves the x step at 0.
        m_viewStart = 0;
        m_viewEnd = -1;
    }
    m_axesDirty = true;
    update();
    emit contentChanged();
}

// Like the other setters that mark the axes dirty, this computes nothing itself. The next paint
// does the layout in composeLayers, so several changes in a row cost one layout.
void DMMChart::setAutoPrefix(bool on)
{
    m_autoPrefix = on;
    m_axesDirty = true;
    update();
}

bool DMMChart::hasData() const
{
    return std::any_of(m_lines.cbegin(), m_lines.cend(),
                       [](const ChartLine *line) { return line->pointCount() > 0; });
}

void DMMChart::setLeftMargin(int margin)
{
    m_leftMargin = margin;
    m_axesDirty = true;
    update();
}

// Stored without a redraw; resizeEvent reads it when it next builds the plot rectangle.
void DMMChart::setBottomMargin(int margin)
{
    m_bottomMargin = margin;
}

void DMMChart::setYTitle(const QString &title)
{
    setTitle(&m_yTitle, title);
}

void DMMChart::setXTitle(const QString &title)
{
    setTitle(&m_xTitle, title);
}

void DMMChart::setTitle(QString *member, const QString &title)
{
    // Redrawing the axes also redraws every layer above them, so an unchanged title must not
    // trigger it.
    if (title == *member)
        return;
    *member = title;
    m_axesDirty = true;
    update();
}

// Stored without a redraw; fitValueRange passes it on at the next layout of a fitted axis.
void DMMChart::setDecimals(int decimals)
{
    m_decimals = decimals;
}

void DMMChart::setColumnReduction(bool on)
{
    m_columnReduction = on;
    m_axesDirty = true;
    update();
}

// Limits take part in the value range, so a new set can change the scale and needs a full layout,
// not just another drawing of the series.
void DMMChart::setLimitLines(const QVector<double> &values)
{
    m_limitLines = values;
    m_axesDirty = true;
    update();
}

void DMMChart::setFitValues(bool on)
{
    m_fitValues = on;
    m_axesDirty = true;
    update();
}

// Clears the zoom of the points and that of the values. The view range still holds the old zoom
// until composeLayers, seeing m_zoomed false, resets it at the next paint.
void DMMChart::resetZoom()
{
    m_zoomed = false;
    m_valueZoomed = false;
    m_axesDirty = true;
    update();
    emit contentChanged();
}

void DMMChart::setTimeAxis(bool on)
{
    m_timeAxisOn = on;
    m_axesDirty = true;
    update();
}

// Marks the indicator layer alone, so the cached layers below it are reused.
void DMMChart::setShowMilliseconds(bool on)
{
    m_showMilliseconds = on;
    m_indicatorDirty = true;
    update();
}

// The range is inclusive and follows the first line, whatever the length of the others. An empty
// line gives 0 to -1.
void DMMChart::resetViewRange()
{
    m_viewStart = 0;
    m_viewEnd = m_lines.isEmpty() ? -1 : m_lines.first()->pointCount() - 1;
}

// The order matters: computeRanges gives the lines their scales through setScales before their
// pixel offsets are computed, and the time axis is laid out before timePlacement is asked for it.
// The first line's points lay out the time axis for all lines.
void DMMChart::prepareLayout()
{
    computeRanges();
    if (m_timeAxisOn)
        m_timeAxis.layout(*m_lines.first(), m_viewStart, m_viewEnd, m_plotRect.width());
    for (ChartLine *line : qAsConst(m_lines))
        line->computePixelOffsets(m_viewStart, m_viewEnd, timePlacement());
}

void DMMChart::computeRanges()
{
    for (ChartLine *line : qAsConst(m_lines))
        line->computeMinMax(m_viewStart, m_viewEnd);

    m_yMax = 1.0;
    m_yMin = -1.0;
    for (int i = 0; i < m_lines.size(); ++i) {
        const ChartLine *line = m_lines.at(i);
        // The first line replaces the -1 to 1 placeholder instead of widening it; otherwise
        // readings between 0.2 and 0.5 would be drawn on an axis reaching down to -1.
        if (i == 0) {
            m_yMax = line->maxValue();
            m_yMin = line->minValue();
        } else {
            m_yMax = qMax(m_yMax, line->maxValue());
            m_yMin = qMin(m_yMin, line->minValue());
        }
    }
    for (double value : qAsConst(m_limitLines)) {
        m_yMax = qMax(m_yMax, value);
        m_yMin = qMin(m_yMin, value);
    }

    if (m_fitValues || m_valueZoomed) {
        fitValueRange();
    } else {
        // This axis always includes zero. Values from 4.9 to 5.1 span 5.1, values from -2 to 3
        // span 5, and values from -5 to -3 give -5 here, whose sign is turned below.
        double span;
        if (m_yMax >= 0 && m_yMin >= 0)
            span = m_yMax;
        else if (m_yMax < 0 && m_yMin < 0)
            span = m_yMin;
        else
            span = m_yMax - m_yMin;

        // When all values are zero the span would divide the plot height by zero, so the axis
        // falls back to -1 to 1.
        if (span == 0.0) {
            m_yMin = -1.0;
            m_yMax = 1.0;
            span = 2.0;
        } else if (span < 0) {
            span = -span;
        }

        if (m_autoPrefix) {
            // From here on the range is in prefixed units, and so is m_yPixelsPerUnit. Whoever
            // turns pixels back into readings must divide by m_prefixScale, as mouseReleaseEvent
            // does.
            pickUnitPrefix(span, &m_prefixScale, &m_prefix);
            m_yMax *= m_prefixScale;
            m_yMin *= m_prefixScale;
            span *= m_prefixScale;
        } else {
            pickUnitPrefix(1.0, &m_prefixScale, &m_prefix);
        }

        m_yPixelsPerUnit = m_plotRect.height() / span;
    }

    m_xStep = 0.0;
    // The subtraction is done in double so that it cannot overflow an int.
    const double d = double(m_viewEnd) - double(m_viewStart);
    // Each point in view gets an equal share of the width: a view from 0 to 99 on 500 pixels gives
    // a step of 5. An empty view keeps 0, which xDivisionPointsFor answers with no divisions.
    if (d >= 0)
        m_xStep = m_plotRect.width() / (d + 1);

    for (ChartLine *line : qAsConst(m_lines))
        line->setScales(m_xStep, m_yPixelsPerUnit);
}

// Replaces the zero-based scale with one fitted to the values in view or, with a value zoom, to
// the limits chosen with the mouse. Those limits are stored without prefix, so both kinds are
// multiplied by the prefix scale here. A value zoom gets no margin, to keep the edges the user
// drew.
void DMMChart::fitValueRange()
{
    double minimum = m_yMin;
    double maximum = m_yMax;
    double margin = 0.05;
    if (m_valueZoomed) {
        minimum = m_valueZoomLow;
        maximum = m_valueZoomHigh;
        margin = 0.0;
    }
    // The prefix suits the values, not their spread: 5.012 V, not 5012 mV.
    pickUnitPrefix(m_autoPrefix ? qMax(std::fabs(minimum), std::fabs(maximum)) : 1.0,
                   &m_prefixScale, &m_prefix);
    if (!m_autoPrefix)
        m_prefixScale = 1.0;
    m_fitted =
        FittedAxis::fit(minimum * m_prefixScale, maximum * m_prefixScale, margin, m_plotRect.top(),
                        m_plotRect.bottom(), m_decimals, yDivisionMinimumPixels);
    // The axis takes the ends the fit returned, not the raw extremes, so that the range and
    // m_yPixelsPerUnit belong to the same fit.
    m_yMin = m_fitted.low;
    m_yMax = m_fitted.high;
    m_yPixelsPerUnit = m_fitted.pixelsPerUnit;
}

// The row that stands for the value 0, from which rows are converted to values. With a fitted axis
// it comes from the fit, as zeroLine assumes an axis that includes zero.
double DMMChart::valueOriginRow() const
{
    return m_fitValues || m_valueZoomed ? m_fitted.zeroRow : double(zeroLine());
}

// Needs the step and scale that prepareLayout has just computed, so composeLayers calls it
// afterwards.
void DMMChart::computeGrid()
{
    // Reset first, so that the early returns below leave no counts from an earlier layout.
    m_xDivisionCount = m_yDivisionsUp = m_yDivisionsDown = 0;
    m_hasYGrid = true;
    if (!hasData())
        return;

    m_xDivisionPoints = xDivisionPointsFor(m_xStep, xDivisionMinimumPixels);
    m_xDivisionPixels = m_xDivisionPoints * m_xStep;
    // The division width is 0 when no step was found, and dividing by it must be avoided.
    if (m_xDivisionPixels > 0)
        m_xDivisionCount = qMax(toPixel(m_plotRect.width() / m_xDivisionPixels), 0);

    // A fitted axis has a grid of its own.
    if (m_fitValues || m_valueZoomed) {
        m_hasYGrid = false;
        return;
    }
    m_yDivisionStep = yDivisionStepFor(m_yPixelsPerUnit, yDivisionMinimumPixels);
    m_yDivisionPixels = m_yPixelsPerUnit * m_yDivisionStep;
    if (!isUsableStep(m_yDivisionPixels)) {
        m_hasYGrid = false;
        return;
    }

    // The pixel scale cancels out, leaving the range divided by the step. For values from 0 to 5
    // on 300 pixels a unit takes 60 pixels, the step becomes 0.5 (30 pixels), and 10 divisions go
    // up.
    const int up = toPixel(m_yMax * m_yPixelsPerUnit / m_yDivisionPixels);
    const int down = toPixel(std::fabs(m_yMin) * m_yPixelsPerUnit / m_yDivisionPixels);
    // A range on one side of zero has its zero line at the plot's edge, so divisions are counted
    // on that side alone.
    if (m_yMin >= 0 && m_yMax >= 0) {
        m_yDivisionsDown = 0;
        m_yDivisionsUp = up;
    } else if (m_yMin <= 0 && m_yMax >= 0) {
        m_yDivisionsUp = up;
        m_yDivisionsDown = down;
    } else if (m_yMin <= 0 && m_yMax <= 0) {
        m_yDivisionsUp = 0;
        m_yDivisionsDown = down;
    }
}

int DMMChart::xDivisionPointsFor(double xStep, double minimumPixels)
{
    if (!isUsableStep(xStep))
        return 0;
    // The list must stay in ascending order, since the first entry that is wide enough wins.
    // Beyond 40 the step is a multiple of 50.
    static const int candidates[] = {1, 2, 3, 5, 10, 20, 30, 40};
    for (int n : candidates) {
        if (n * xStep >= minimumPixels)
            return n;
    }
    const double m = smallestMultipleOf50(xStep, minimumPixels);
    // Converting a double beyond the range of int is undefined, so such a step counts as none.
    if (!std::isfinite(m) || m > INT_MAX)
        return 0;
    return int(m);
}

double DMMChart::yDivisionStepFor(double pixelsPerUnit, double minimumPixels)
{
    if (!isUsableStep(pixelsPerUnit))
        return 0.0;
    static const double candidates[] = {1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5,
                                        1e-4,  0.001, 0.01,  0.1,  0.2,  0.3,  0.5,  0.8,
                                        1,     2,     3,     5,    10,   20,   30,   40};
    for (double s : candidates) {
        if (s * pixelsPerUnit >= minimumPixels)
            return s;
    }
    const double m = smallestMultipleOf50(pixelsPerUnit, minimumPixels);
    // Zero tells computeGrid that there is no usable step, and it then drops the y grid.
    return std::isfinite(m) ? m : 0.0;
}

int DMMChart::zeroLine() const
{
    if (m_yMin >= 0 && m_yMax >= 0)
        return m_plotRect.bottom();
    // With values from -2 to 3 on 300 pixels a unit takes 60 pixels, so zero lies 180 pixels below
    // the top.
    if (m_yMin <= 0 && m_yMax >= 0)
        return toPixel(m_plotRect.top() + m_yPixelsPerUnit * m_yMax);
    return m_plotRect.top();
}

// Takes x relative to the plot's left edge and returns the nearest point's position within the
// view, not its index in the line; callers add m_viewStart for that. The result is -1 when there
// are no offsets, and an x beyond either side gives the end point.
int DMMChart::indexAt(int x) const
{
    if (m_lines.isEmpty())
        return -1;
    const ChartLine *line = m_lines.first();
    const int n = line->pixelOffsetCount();
    if (n == 0)
        return -1;
    if (x < 0)
        return 0;
    if (x > m_plotRect.width())
        return n - 1;

    const int i = line->firstOffsetAtLeast(x);
    if (i == n)
        return n - 1;
    const int p = line->pixelOffsetAt(i);
    if (p == x)
        return i;
    // The nearest point is either the first one at or after x or the one before it. With offsets
    // 10 and 20, x = 14 and the tie at 15 give the point at 10, while 16 gives the one at 20. At
    // index 0 both candidates are the same point.
    const int j = qMax(i - 1, 0);
    // A tie goes to the earlier point.
    return std::abs(line->pixelOffsetAt(j) - x) > std::abs(p - x) ? i : j;
}

QVector<QPolygon> DMMChart::linePolylines(const ChartLine *line, bool reduced) const
{
    return LinePolylines(*this).of(line, reduced);
}

bool DMMChart::saveImage(const QString &fileName) const
{
    // The format follows the name's suffix; one the image writer does not know writes nothing.
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return false;
    // Whole or absent: a full disk leaves no truncated picture behind.
    return SafeFileWriter::write(fileName, [&](QIODevice &device) {
        // This saves the picture as last composed, including a visible hover label or selection;
        // changes that still wait for a paint are not in it.
        return m_indicatorLayer.save(&device, format.constData(), -1);
    });
}

// No dirty flag is needed here: composeLayers leaves m_indicatorDirty set while the timer runs, so
// the paint requested now redraws the top layer without the label.
void DMMChart::slotTmrIndicatorTimeout()
{
    m_indicatorVisible = false;
    update();
}

void DMMChart::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        QMutexLocker locker(&m_mutex);
        composeLayers();
        // Only composing reads the readings. Copying the finished layer to the screen does not, so
        // the lock is released first.
        locker.unlock();
        // An opaque widget is not erased by Qt beforehand, so the background must be filled even
        // when no layer exists yet.
        if (m_indicatorLayer.isNull())
            painter.fillRect(rect(), m_backgroundColor);
        else
            painter.drawPixmap(QRect(0, 0, width(), height()), m_indicatorLayer);
    }
    // The frame goes on last, over the picture, and after the block above has ended the painter on
    // this widget, since Qt allows one active painter per device.
    QFrame::paintEvent(event);
}

// Four layers are stacked: axes, series, selection and indicator. Each starts as a copy of the one
// below, so once a layer is redone, recomposed forces those above it to follow. Hovering therefore
// redoes the top layer alone, and dragging the top two, without touching the readings' polylines.
void DMMChart::composeLayers()
{
    // Before the first resize there is nothing to paint on.
    const bool canPaint = !m_axesLayer.isNull();
    bool recomposed = false;

    if (m_axesDirty) {
        m_axesDirty = false;
        // An unzoomed view grows with the first line; a zoomed one keeps the range set in
        // mouseReleaseEvent.
        if (!m_zoomed)
            resetViewRange();
        // The layout runs even when there is no pixmap yet, because the dirty flag is already
        // cleared.
        prepareLayout();
        computeGrid();
        if (canPaint) {
            QPainter painter(&m_axesLayer);
            painter.fillRect(0, 0, width(), height(), m_backgroundColor);
            // A chart smaller than its margins has no plot to draw axes around.
            if (hasPlot()) {
                painter.save();
                ChartAxesPainter(*this).draw(painter);
                painter.restore();
            }
        }
        recomposed = true;
    }

    if (m_seriesDirty || recomposed) {
        m_seriesDirty = false;
        m_seriesLayer = m_axesLayer;
        if (hasData()) {
            if (canPaint && hasPlot()) {
                // The lines are drawn on the layer's image, which a raster pixmap hands out and
                // takes back without copying, so the reduced ones can be set pixel by pixel.
                QImage layer = m_axesLayer.toImage();
                for (const ChartLine *line : qAsConst(m_lines))
                    drawLine(layer, line);
                m_seriesLayer = QPixmap::fromImage(std::move(layer));
            }
            recomposed = true;
        }
    }

    if (m_selectionDirty || recomposed) {
        m_selectionDirty = false;
        m_selectionLayer = m_seriesLayer;
        if (m_selecting && canPaint) {
            QPainter painter(&m_selectionLayer);
            drawSelection(painter);
        }
        recomposed = true;
    }

    if (m_indicatorDirty || recomposed) {
        // While the timer runs every paint redraws the indicator, so the paint after the
        // timeout is the one that removes it.
        if (!m_tmrIndicator->isActive())
            m_indicatorDirty = false;
        m_indicatorLayer = m_selectionLayer;
        if (hasData() && m_indicatorVisible && canPaint && hasPlot()) {
            QPainter painter(&m_indicatorLayer);
            painter.save();
            drawIndicator(painter);
            painter.restore();
        }
    }
}

// Draws one line by one of two routes: reduced polylines are set directly in the image if the
// rasterizer accepts them, and everything else goes through QPainter.
void DMMChart::drawLine(QImage &layer, const ChartLine *line)
{
    if (line->pointCount() == 0)
        return;
    const QVector<QPolygon> polylines = linePolylines(line, m_columnReduction);
    // Every vertex always goes through QPainter: it is the drawing the reduced one must match.
    if (m_columnReduction && PolylineRasterizer::canDraw(layer, polylines, line->color())) {
        for (const QPolygon &polyline : polylines)
            PolylineRasterizer::draw(layer, polyline, line->color().rgb());
        return;
    }
    QPainter painter(&layer);
    // The width must stay at one pixel, because the reduced polylines keep only the vertices that
    // matter for a line that thin.
    painter.setPen(QPen(line->color(), 1, Qt::SolidLine));
    for (const QPolygon &polyline : polylines) {
        // A one-vertex polyline paints nothing; a reading isolated by breaks stays visible.
        if (polyline.size() == 1)
            painter.drawPoint(polyline.first());
        else
            painter.drawPolyline(polyline);
    }
}

// The corners are stored relative to the plot, so its offset is added back. They are listed around
// the rectangle, which draws correctly whichever way the mouse was dragged.
void DMMChart::drawSelection(QPainter &painter)
{
    const int left = m_plotRect.left();
    const int top = m_plotRect.top();
    const QPoint &s = m_selectionStart;
    const QPoint &e = m_selectionEnd;
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    const QPoint corners[] = {{left + s.x(), top + s.y()},
                              {left + e.x(), top + s.y()},
                              {left + e.x(), top + e.y()},
                              {left + s.x(), top + e.y()}};
    painter.drawPolygon(corners, 4);
}

void DMMChart::drawIndicator(QPainter &painter)
{
    if (!hasData() || m_cursorIndex == -1)
        return;
    const ChartLine *first = m_lines.first();
    const int count = first->pixelOffsetCount();
    if (count == 0)
        return;
    // The view can have become shorter since the index was taken, so it is limited to the last
    // point.
    if (m_cursorIndex >= count)
        m_cursorIndex = count - 1;

    const int top = m_plotRect.top();
    const int right = m_plotRect.right();
    painter.setPen(m_indicatorColor);
    int x = m_plotRect.left() + first->pixelOffsetAt(m_cursorIndex);
    painter.drawLine(x, top, x, m_plotRect.bottom());

    const QFontMetrics fm = painter.fontMetrics();
    const int textHeight = fm.height();
    int y = top;
    for (const ChartLine *line : qAsConst(m_lines)) {
        // The cursor index counts from the start of the view. Lines can differ in length, and one
        // that ends before this point gets no label.
        const int idx = m_viewStart + m_cursorIndex;
        if (idx >= line->pointCount())
            continue;
        const QString text = line->pointAt(idx)->displayText(m_showMilliseconds);
        const int tw = fm.horizontalAdvance(text);
        // Near the right edge the label flips to the left of the cursor line.
        if (x + tw + 2 < right)
            x = x + 2;
        else
            x = x - tw - 2;
        // Labels stack upwards from the plot's top edge. With the top at 40 and a text height of
        // 15 the first starts at 25 and the next at 11, sharing one row of pixels.
        y = y - textHeight;
        painter.drawText(QRect(x, y, tw, textHeight), Qt::AlignCenter, text);
        y = y + 1;
    }
}

// Converts to plot coordinates and holds the result at the edges, so a drag that leaves the plot
// selects up to its border.
QPoint DMMChart::toPlot(const QPoint &widgetPos) const
{
    return QPoint(qBound(0, widgetPos.x() - m_plotRect.left(), m_plotRect.width()),
                  qBound(0, widgetPos.y() - m_plotRect.top(), m_plotRect.height()));
}

// The only place where the plot rectangle and the axes pixmap are made. A new pixmap has undefined
// contents, so the axes must be redrawn; the other layers take over its size when they are copied
// from it.
void DMMChart::resizeEvent(QResizeEvent *event)
{
    const QSize size = event->size();
    m_plotRect = QRect(m_leftMargin, m_topMargin, size.width() - m_rightMargin - m_leftMargin,
                       size.height() - m_bottomMargin - m_topMargin);
    m_axesLayer = QPixmap(size);
    m_axesDirty = true;
    QFrame::resizeEvent(event);
}

void DMMChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && hasData()) {
        // Forgetting the point lets the next hover show a label even if it lands on the same one.
        m_cursorIndex = -1;
        m_indicatorVisible = false;
        update();
        // Another press during a drag must not move the starting corner.
        if (!m_selecting) {
            m_selecting = true;
            m_selectionStart = toPlot(event->pos());
            // A click without movement must not compare against the previous selection.
            m_selectionEnd = m_selectionStart;
        }
    }
    QFrame::mousePressEvent(event);
}

void DMMChart::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting) {
        m_selectionEnd = toPlot(event->pos());
        m_selectionDirty = true;
        update();
    } else {
        // Moves over the margins count as moves at the nearest plot edge and so pick a point at
        // the end.
        const int x = qBound(0, event->pos().x() - m_plotRect.left(), m_plotRect.width());
        const int idx = indexAt(x);
        m_indicatorVisible = idx != m_cursorIndex && idx != -1;
        if (m_indicatorVisible) {
            m_cursorIndex = idx;
            if (m_tmrIndicator->isActive())
                m_tmrIndicator->stop();
            m_tmrIndicator->start(indicatorTimeoutMs);
            m_indicatorDirty = true;
            update();
        }
    }
    QFrame::mouseMoveEvent(event);
}

// A drag to the right and downwards zooms in; a click without movement or a drag in another
// direction clears both zooms.
void DMMChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_selecting) {
        const QPoint &s = m_selectionStart;
        const QPoint &e = m_selectionEnd;
        if (e.x() > s.x() && e.y() > s.y()) {
            const ChartLine *line = m_lines.first();
            const int n = line->pixelOffsetCount();
            int first = line->firstOffsetAtLeast(s.x());
            if (first == n)
                first = -1;
            int last = line->firstOffsetAtLeast(e.x());
            // The right edge is exclusive. With offsets 0, 5, 10, 15 and 20, a selection from 7 to
            // 18 gives first 2 and last 3, the points at 10 and 15. An edge beyond the last offset
            // becomes -1 here and the last point below.
            last = last == n ? -1 : qMax(last - 1, 1);
            if (first == -1)
                first = 0;
            if (last == -1 || last > n - 1)
                last = n - 1;
            // A zoom needs at least two points; with fewer the range stays as it was, though Shift
            // can still zoom the values.
            if (last - first > 0) {
                m_zoomed = true;
                // Both indices count from the old view start, so the end must be set before the
                // start changes. In a view starting at 100, first 10 and last 40 give 110 to 140;
                // in the reverse order the end would be 150.
                m_viewEnd = m_viewStart + last;
                m_viewStart = m_viewStart + first;
            }
            // Shift: the values between the rectangle's edges as well.
            if ((event->modifiers() & Qt::ShiftModifier) && e.y() > s.y()) {
                const double scale = m_autoPrefix ? m_prefixScale : 1.0;
                const double origin = valueOriginRow();
                // Rows grow downwards, so the upper edge gives the higher value. With the origin
                // at row 240, the plot's top at 40, an edge at 20 and 60 pixels per unit this is
                // 180 / 60 = 3, or 0.003 with a prefix scale of 1000.
                m_valueZoomHigh = (origin - (m_plotRect.top() + s.y())) / m_yPixelsPerUnit / scale;
                m_valueZoomLow = (origin - (m_plotRect.top() + e.y())) / m_yPixelsPerUnit / scale;
                // An unusable scale yields infinite or NaN limits, and the axis must not be fitted
                // to those.
                m_valueZoomed = std::isfinite(m_valueZoomLow) && std::isfinite(m_valueZoomHigh);
            }
        } else {
            m_zoomed = false;
            m_valueZoomed = false;
        }
        m_selecting = false;
        m_axesDirty = true;
        update();
        emit contentChanged();
    }
    QFrame::mouseReleaseEvent(event);
}

void DMMChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && (m_zoomed || m_valueZoomed))
        resetZoom();
    QFrame::mouseDoubleClickEvent(event);
}
