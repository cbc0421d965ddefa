// One series of the chart: its points, their pixel offsets and its value range in view.
#include "ChartLine.h"

#include "ChartPoint.h"
#include "DMMChart.h"
#include "toPixel.h"

#include <cmath>

ChartLine::ChartLine(DMMChart *owner) : m_owner(owner) {}

ChartLine::~ChartLine()
{
    deletePoints();
}

void ChartLine::appendPoint(ChartPoint *point)
{
    m_pointList.append(point);
}

void ChartLine::deletePoints()
{
    qDeleteAll(m_pointList);
    m_pointList.clear();
}

void ChartLine::setScales(double xStep, double yScale)
{
    m_xStep = xStep;
    m_yScale = yScale;
}

void ChartLine::computeMinMax()
{
    m_minValue = m_maxValue = 0.0;
    const int end = qMin(m_owner->viewEnd(), m_pointList.size() - 1);
    bool first = true;
    for (int idx = qMax(m_owner->viewStart(), 0); idx <= end; ++idx) {
        const double v = m_pointList.at(idx)->value;
        // An overload or a sensor fault must not stretch the axis to infinity or NaN.
        if (!std::isfinite(v))
            continue;
        if (first) {
            m_minValue = m_maxValue = v;
            first = false;
            continue;
        }
        if (v > m_maxValue)
            m_maxValue = v;
        if (!(v > m_minValue))
            m_minValue = v;
    }
}

void ChartLine::computePixelOffsets()
{
    m_pixelOffsets.clear();
    const int count = m_owner->viewEnd() - m_owner->viewStart() + 1;
    if (count <= 0)
        return;
    m_pixelOffsets.reserve(count);
    for (int k = 0; k < count; ++k)
        m_pixelOffsets.append(toPixel(k * m_xStep + 0.5));
}
