// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the chart's axes, grid, labels, titles and limit lines onto its axes layer.
#include "ChartAxesPainter.h"

#include "ChartLine.h"
#include "DMMChart.h"
#include "toPixel.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

// Paints the frame around the chart's lines from the geometry and scales the chart holds, keeping
// no state but a reference to the chart, which must outlive the painter. The axes come first, then
// the limit lines. drawAxes hands the x axis to the time or the number variant, depending on
// whether the chart has a time placement, and draws the y divisions itself or leaves them to
// drawFittedGrid. Label sizes come from the font set on the painter.
ChartAxesPainter::ChartAxesPainter(const DMMChart &chart) : m_chart(chart) {}

void ChartAxesPainter::draw(QPainter &painter) const
{
    // The limit lines go last: drawLimitLines leaves its red dashed pen set on the painter, and
    // axis lines and labels drawn after it would come out in that pen.
    drawAxes(painter);
    drawLimitLines(painter);
}

void ChartAxesPainter::drawAxes(QPainter &painter) const
{
    const int left = m_chart.plotRect().left();
    const int top = m_chart.plotRect().top();
    const int w = m_chart.plotRect().width();
    const int h = m_chart.plotRect().height();
    const int bottom = m_chart.plotRect().bottom();
    const int right = m_chart.plotRect().right();
    const int y0 = m_chart.zeroLine();
    const QFontMetrics fm = painter.fontMetrics();
    const int textHeight = fm.height();
    const QPen gridPen(Qt::black, 1, Qt::DotLine);

    // QRect's bottom() and right() are the last row and column inside the plot, so the axis lies
    // one pixel outside it. It has to be drawn before drawTimeAxis, which erases short pieces of
    // it at the pauses.
    painter.drawLine(left - 1, bottom + 1, right + 1, bottom + 1);

    if (m_chart.timePlacement())
        drawTimeAxis(painter);
    else
        drawNumberAxis(painter);

    painter.drawLine(m_chart.leftMargin() - 1, m_chart.topMargin() - 1, m_chart.leftMargin() - 1,
                     bottom + 1);

    if (m_chart.hasYGrid()) {
        // A direction of -1 walks up the screen, where rows shrink and values grow. With y0 at
        // 200, 40 pixels and a step of 0.5 per division, k = 2 gives row 120 and the value 1.0; a
        // direction of 1 gives row 280 and -1.0.
        auto drawYDivisions = [&](int count, int direction) {
            QVector<int> ys;
            // k = 0 is the zero line, kept in the list even when its label is skipped, so that
            // ys.at(k) matches k below.
            for (int k = 0; k <= count; ++k)
                ys.append(toPixel(y0 + direction * (k * m_chart.yDivisionPixels())));
            for (int y : qAsConst(ys))
                painter.drawLine(left, y, left - 5, y);
            painter.save();
            painter.setPen(gridPen);
            for (int y : qAsConst(ys))
                painter.drawLine(left, y, left + w, y);
            painter.restore();
            // The zero line's label belongs to the upper divisions; drawn once, it never
            // shows a negated zero.
            for (int k = direction < 0 ? 0 : 1; k <= count; ++k) {
                const double value = -direction * (k * m_chart.yDivisionStep());
                const QString text =
                    QString::number(value, 'f', m_chart.decimals()) + m_chart.prefix();
                const int tw = fm.horizontalAdvance(text);
                // The box ends 7 pixels left of the plot, clear of the 5 pixel tick.
                painter.drawText(QRect(left - tw - 7, ys.at(k) - textHeight / 2, tw, textHeight),
                                 Qt::AlignCenter, text);
            }
        };
        drawYDivisions(m_chart.yDivisionsUp(), -1);
        drawYDivisions(m_chart.yDivisionsDown(), 1);
    } else if (m_chart.hasData() && (m_chart.fitValues() || m_chart.valueZoomed())) {
        drawFittedGrid(painter);
    }

    const int titleWidth = fm.horizontalAdvance(m_chart.yTitle());
    // Centres the title in the space a sample label leaves in the margin: a margin of 80, a sample
    // width of 50 and a text height of 16 give (80 - 50) / 2 - 8 = 7.
    const int tx = (m_chart.leftMargin() - fm.horizontalAdvance(QStringLiteral("000.0k "))) / 2 -
                   textHeight / 2;
    const int ty = titleWidth / 2 + h / 2 + top;
    painter.save();
    // Moving first and turning second makes the text run upwards from (tx, ty), so its middle lies
    // at ty - titleWidth / 2, half way down the plot.
    painter.translate(tx, ty);
    painter.rotate(-90);
    painter.drawText(QRect(0, 0, titleWidth, textHeight), Qt::AlignCenter, m_chart.yTitle());
    painter.restore();

    const int xTitleWidth = fm.horizontalAdvance(m_chart.xTitle());
    painter.drawText(QRect(left + w / 2 - xTitleWidth / 2,
                           bottom + textHeight + (m_chart.bottomMargin() - textHeight) / 2,
                           xTitleWidth, textHeight),
                     Qt::AlignCenter, m_chart.xTitle());
}

void ChartAxesPainter::drawNumberAxis(QPainter &painter) const
{
    const int left = m_chart.plotRect().left();
    const int top = m_chart.plotRect().top();
    const int bottom = m_chart.plotRect().bottom();
    const QFontMetrics fm = painter.fontMetrics();
    const int textHeight = fm.height();
    const QPen gridPen(Qt::black, 1, Qt::DotLine);

    QVector<int> xs;
    for (int i = 0; i < m_chart.xDivisionCount(); ++i)
        xs.append(toPixel(i * m_chart.xDivisionPixels() + left + 0.5));
    for (int x : qAsConst(xs))
        painter.drawLine(x, bottom, x, bottom + 5);
    painter.save();
    painter.setPen(gridPen);
    for (int x : qAsConst(xs))
        painter.drawLine(x, top, x, bottom);
    painter.restore();

    const ChartLine *first = m_chart.lines().first();
    // Divisions past the recorded points keep their tick and grid line but get no label. With
    // viewStart 100, 50 points per division, viewEnd 230 and 180 points, lastIndex is 179: indexes
    // 100 and 150 are labelled and 200 ends the loop.
    const int lastIndex = qMin(m_chart.viewEnd(), first->pointCount() - 1);
    for (int i = 0; i < xs.size(); ++i) {
        const int idx = m_chart.viewStart() + i * m_chart.xDivisionPoints();
        if (idx > lastIndex)
            break;
        const QString text =
            first->pointAt(idx)->time.toString(QStringLiteral("yy-MM-dd\nhh:mm:ss"));
        const int tw = fm.horizontalAdvance(text);
        painter.drawText(QRect(xs.at(i) - tw / 2, bottom + 7, tw, 2 * textHeight), Qt::AlignCenter,
                         text);
    }
}

void ChartAxesPainter::drawTimeAxis(QPainter &painter) const
{
    // Relies on a placement being present, which drawAxes checks before calling.
    const TimeAxis &axis = *m_chart.timePlacement();
    const int left = m_chart.plotRect().left();
    const int top = m_chart.plotRect().top();
    const int bottom = m_chart.plotRect().bottom();
    const QFontMetrics fm = painter.fontMetrics();
    const int textHeight = fm.height();
    // Labels far enough apart for the widest of them.
    const int labelWidth = fm.horizontalAdvance(QStringLiteral("00:00:00.000"));
    const QVector<TimeTick> ticks = axis.ticks(qMax(80.0, labelWidth + 12.0));
    for (const TimeTick &tick : ticks)
        painter.drawLine(left + tick.offset, bottom, left + tick.offset, bottom + 5);
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    for (const TimeTick &tick : ticks)
        painter.drawLine(left + tick.offset, top, left + tick.offset, bottom);
    painter.restore();
    for (const TimeTick &tick : ticks) {
        // boundingRect honours line breaks and yields the width of the widest line, where
        // horizontalAdvance would measure the label as one long line.
        const int tw = fm.boundingRect(QRect(), Qt::AlignCenter, tick.label).width();
        painter.drawText(QRect(left + tick.offset - tw / 2, bottom + 7, tw, 2 * textHeight),
                         Qt::AlignCenter, tick.label);
    }

    // Each pause: the axis cut in the middle of the gap by two slanted strokes.
    const int axisRow = bottom + 1;
    // Starts far enough left that the first pause in the plot passes the distance test.
    int lastMark = left - 100;
    for (int index : axis.breaks()) {
        const int x = left + toPixel((axis.offsetOf(index - 1) + axis.offsetOf(index)) / 2 + 0.5);
        // Marks closer than their own width would merge into a smudge.
        if (x - lastMark < 8)
            continue;
        // Only drawn marks move lastMark: of marks at 110, 115 and 119 the second is dropped and
        // the third, 9 pixels from the first, is drawn.
        lastMark = x;
        // The strokes cross the cleared box, so clearing it after them would cut pieces out of
        // them.
        painter.fillRect(QRect(x - 2, axisRow - 1, 5, 3), m_chart.backgroundColor());
        painter.drawLine(x - 4, axisRow + 4, x - 1, axisRow - 4);
        painter.drawLine(x + 1, axisRow + 4, x + 4, axisRow - 4);
    }
}

void ChartAxesPainter::drawFittedGrid(QPainter &painter) const
{
    const FittedAxis &axis = m_chart.fittedAxis();
    const QFontMetrics fm = painter.fontMetrics();
    const int left = m_chart.plotRect().left();
    for (int k = 0; k < axis.ticks; ++k) {
        // The label is rounded to a whole multiple of step, so it names this row only if firstTick
        // is such a multiple. A sum that lands just below 0 rounds to -0.0, and adding 0.0 turns
        // that into 0.0.
        const double value = axis.firstTick + k * axis.step;
        const int y = toPixel(axis.rowOf(value));
        painter.drawLine(left, y, left - 5, y);
        painter.save();
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawLine(left, y, left + m_chart.plotRect().width(), y);
        painter.restore();
        // Rounded to the step, so a tick at 0 never reads -0.
        const double shown = std::round(value / axis.step) * axis.step + 0.0;
        const QString text = QString::number(shown, 'f', axis.decimals) + m_chart.prefix();
        const int tw = fm.horizontalAdvance(text);
        painter.drawText(QRect(left - tw - 7, y - fm.height() / 2, tw, fm.height()),
                         Qt::AlignCenter, text);
    }
}

void ChartAxesPainter::drawLimitLines(QPainter &painter) const
{
    const double factor = m_chart.autoPrefix() ? m_chart.prefixScale() : 1.0;
    const QRect plot = m_chart.plotRect();
    painter.setPen(QPen(QColor(220, 0, 0), 1, Qt::DashLine));
    for (double value : m_chart.limitLines()) {
        // Rows grow downwards, hence the subtraction. With an origin row of 300, 2 pixels per
        // unit, a limit of 0.05 and a prefix scale of 1000, the line lies on row 300 - 2 * 50 =
        // 200.
        const int y = toPixel(m_chart.valueOriginRow() - m_chart.yPixelsPerUnit() * value * factor);
        // A limit outside the plot is left out, not clamped: a line on the border would stand for
        // a wrong value.
        if (y >= plot.top() && y <= plot.bottom())
            painter.drawLine(plot.left(), y, plot.right(), y);
    }
}
