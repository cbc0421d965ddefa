// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the chart tests: points with a time and description, a chart of known plot
// size.
#pragma once

#include "ChartLine.h"
#include "ChartPoint.h"
#include "DMMChart.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QVector>

inline QDateTime pointTime(int i)
{
    return QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i);
}

inline ChartPoint *makePoint(double value, int i)
{
    return new ChartPoint(value, QString::number(value), pointTime(i), QStringLiteral("DCV"),
                          QStringLiteral("V"));
}

inline void appendValues(DMMChart &chart, const QVector<double> &values)
{
    const int start = chart.lines().first()->pointCount();
    for (int i = 0; i < values.size(); ++i)
        chart.appendPoint(makePoint(values.at(i), start + i), 0);
}

// Shows the chart sized so that its plot area is plotWidth x plotHeight pixels.
inline void showWithPlot(DMMChart &chart, int plotWidth, int plotHeight)
{
    chart.resize(plotWidth + chart.leftMargin() + chart.rightMargin(),
                 plotHeight + chart.topMargin() + chart.bottomMargin());
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCOMPARE(chart.plotRect().size(), QSize(plotWidth, plotHeight));
}

// Composes every layer, as a paint does, and returns what the widget shows.
inline QImage paintChart(DMMChart &chart)
{
    return chart.grab().toImage();
}

// Exact comparison: QCOMPARE on doubles is fuzzy, and NaN must equal NaN here.
inline bool sameDouble(double a, double b)
{
    return (a != a && b != b) || a == b;
}

// Plot-relative pixel position as a widget position.
inline QPoint inPlot(const DMMChart &chart, int x, int y)
{
    return chart.plotRect().topLeft() + QPoint(x, y);
}

inline void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

inline void hover(DMMChart &chart, const QPoint &pos)
{
    sendMouse(&chart, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

// Left press at from, a move to to with the button held, release at to.
inline void drag(DMMChart &chart, const QPoint &from, const QPoint &to)
{
    sendMouse(&chart, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(&chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}
