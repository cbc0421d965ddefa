// SPDX-License-Identifier: GPL-3.0-or-later
// The chart widget: readings against time, drawn from cached layers, with hover and zoom.
#pragma once

#include "FittedAxis.h"
#include "TimeAxis.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QMutex>
#include <QPixmap>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QVector>

class ChartLine;
class MinMaxBlocks;
class PackedReadings;
struct ChartPoint;
class QImage;
class QPainter;
class QTimer;

class DMMChart : public QFrame
{
    Q_OBJECT

public:
    explicit DMMChart(QWidget *parent = nullptr);
    ~DMMChart() override;

    // Feeding the chart. The chart owns every appended point.
    void appendPoint(ChartPoint *point, int line);
    // A whole series at once, values in the order of the points; points is empty afterwards.
    void appendPoints(PackedReadings &&points, MinMaxBlocks &&values, int line);
    void clearData();
    void setAutoPrefix(bool on);
    bool hasData() const;

    // Layout setters.
    void setLeftMargin(int margin);
    void setBottomMargin(int margin);
    void setYTitle(const QString &title);
    void setXTitle(const QString &title);
    void setDecimals(int decimals);
    // Off draws one vertex per point instead of four per pixel column; same pixels, slower.
    void setColumnReduction(bool on);
    // Values (in the points' unit) marked by a dashed line across the plot, kept in the range.
    void setLimitLines(const QVector<double> &values);
    const QVector<double> &limitLines() const { return m_limitLines; }
    // On: the value axis spans the visible data with a margin instead of starting at 0.
    void setFitValues(bool on);
    bool fitValues() const { return m_fitValues; }
    // Ends, scale and grid of the value axis while it is fitted or zoomed.
    const FittedAxis &fittedAxis() const { return m_fitted; }
    bool valueZoomed() const { return m_valueZoomed; }
    // Back to the whole recording and the axis from 0 (or fitted, if so set).
    void resetZoom();
    // On: points stand where their time stamps place them, pauses break the line.
    void setTimeAxis(bool on);
    bool timeAxis() const { return m_timeAxisOn; }
    // The placement by time of the last layout; null while points are spaced by their number.
    const TimeAxis *timePlacement() const { return m_timeAxisOn ? &m_timeAxis : nullptr; }
    // The hover's time stamp with its milliseconds.
    void setShowMilliseconds(bool on);

    // Computations of a full redraw, callable without painting.
    void resetViewRange();
    void prepareLayout();
    void computeRanges();
    void computeGrid();
    static int xDivisionPointsFor(double xStep, double minimumPixels);
    static double yDivisionStepFor(double pixelsPerUnit, double minimumPixels);
    int zeroLine() const;
    // The row where the value 0 lies, in fractions of a row; outside the plot on a fitted axis.
    double valueOriginRow() const;
    int indexAt(int x) const;
    // The vertices drawLine draws for a line, split where a value is not finite.
    QVector<QPolygon> linePolylines(const ChartLine *line, bool reduced) const;

    // Writes the image composed at the last paint; the format follows the file's suffix.
    bool saveImage(const QString &fileName) const;

    const QList<ChartLine *> &lines() const { return m_lines; }
    int leftMargin() const { return m_leftMargin; }
    int rightMargin() const { return m_rightMargin; }
    int topMargin() const { return m_topMargin; }
    int bottomMargin() const { return m_bottomMargin; }
    QRect plotRect() const { return m_plotRect; }
    bool hasPlot() const { return m_plotRect.width() > 0 && m_plotRect.height() > 0; }
    bool autoPrefix() const { return m_autoPrefix; }
    double prefixScale() const { return m_prefixScale; }
    QString prefix() const { return m_prefix; }
    double yMin() const { return m_yMin; }
    double yMax() const { return m_yMax; }
    double xStep() const { return m_xStep; }
    double yPixelsPerUnit() const { return m_yPixelsPerUnit; }
    int viewStart() const { return m_viewStart; }
    int viewEnd() const { return m_viewEnd; }
    bool zoomed() const { return m_zoomed; }
    bool selecting() const { return m_selecting; }
    int xDivisionPoints() const { return m_xDivisionPoints; }
    double xDivisionPixels() const { return m_xDivisionPixels; }
    int xDivisionCount() const { return m_xDivisionCount; }
    double yDivisionStep() const { return m_yDivisionStep; }
    double yDivisionPixels() const { return m_yDivisionPixels; }
    int yDivisionsUp() const { return m_yDivisionsUp; }
    int yDivisionsDown() const { return m_yDivisionsDown; }
    // False when the last computeGrid found no usable y division (no y grid is drawn).
    bool hasYGrid() const { return m_hasYGrid; }
    bool axesDirty() const { return m_axesDirty; }
    bool seriesDirty() const { return m_seriesDirty; }
    bool selectionDirty() const { return m_selectionDirty; }
    bool indicatorDirty() const { return m_indicatorDirty; }
    const QPixmap &axesLayer() const { return m_axesLayer; }
    const QPixmap &seriesLayer() const { return m_seriesLayer; }
    const QPixmap &selectionLayer() const { return m_selectionLayer; }
    const QPixmap &indicatorLayer() const { return m_indicatorLayer; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor indicatorColor() const { return m_indicatorColor; }
    int decimals() const { return m_decimals; }
    QString xTitle() const { return m_xTitle; }
    QString yTitle() const { return m_yTitle; }
    bool indicatorVisible() const { return m_indicatorVisible; }
    int cursorIndex() const { return m_cursorIndex; }
    QPoint selectionStart() const { return m_selectionStart; }
    QPoint selectionEnd() const { return m_selectionEnd; }

signals:
    // Points were added or removed, or the view range changed.
    void contentChanged();

public slots:
    void slotTmrIndicatorTimeout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void setTitle(QString *member, const QString &title);
    void composeLayers();
    void fitValueRange();
    void drawLine(QImage &layer, const ChartLine *line);
    void drawSelection(QPainter &painter);
    void drawIndicator(QPainter &painter);
    QPoint toPlot(const QPoint &widgetPos) const;

    QList<ChartLine *> m_lines;
    int m_leftMargin = 60;
    int m_rightMargin = 20;
    int m_topMargin = 40;
    int m_bottomMargin = 40;
    QRect m_plotRect;
    bool m_autoPrefix = false;
    double m_prefixScale = 1.0;
    QString m_prefix;
    double m_yMin = 0.0;
    double m_yMax = 0.0;
    double m_xStep = 0.0;
    double m_yPixelsPerUnit = 0.0;
    int m_viewStart = 0;
    int m_viewEnd = 0;
    bool m_zoomed = false;
    bool m_selecting = false;
    int m_xDivisionPoints = 0;
    double m_xDivisionPixels = 0.0;
    int m_xDivisionCount = 0;
    double m_yDivisionStep = 0.0;
    double m_yDivisionPixels = 0.0;
    int m_yDivisionsUp = 0;
    int m_yDivisionsDown = 0;
    bool m_hasYGrid = true;
    bool m_axesDirty = true;
    QMutex m_mutex;

    QPixmap m_axesLayer;
    QPixmap m_seriesLayer;
    QPixmap m_selectionLayer;
    QPixmap m_indicatorLayer;
    bool m_seriesDirty = true;
    bool m_selectionDirty = false;
    bool m_indicatorDirty = false;
    QColor m_backgroundColor{Qt::white};
    QColor m_indicatorColor{0, 100, 250, 255};
    QString m_xTitle;
    QString m_yTitle;
    // The window always sets the precision; 2 keeps an early paint well defined.
    int m_decimals = 2;
    QTimer *m_tmrIndicator;
    bool m_indicatorVisible = false;
    int m_cursorIndex = -1;
    QPoint m_selectionStart;
    QPoint m_selectionEnd;
    bool m_columnReduction = true;
    QVector<double> m_limitLines;
    bool m_fitValues = false;
    bool m_valueZoomed = false; // by a Shift+drag: the value range below, in the points' unit
    double m_valueZoomLow = 0.0;
    double m_valueZoomHigh = 0.0;
    FittedAxis m_fitted;
    bool m_timeAxisOn = false;
    TimeAxis m_timeAxis;
    bool m_showMilliseconds = false;
};
