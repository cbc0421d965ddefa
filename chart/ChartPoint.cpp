// One plotted reading: its time, value and the description shown beside the cursor.
#include "ChartPoint.h"

ChartPoint::ChartPoint(double value, const QString &text, const QDateTime &time, int reserved1,
                       int reserved2, const QVariant &displayText)
    : reserved1(reserved1), reserved2(reserved2), time(time), value(value), text(text),
      displayText(displayText)
{
}
