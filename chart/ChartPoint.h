// One plotted reading: its time, value and the description shown beside the cursor.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

struct ChartPoint
{
    ChartPoint(double value, const QString &text, const QDateTime &time, int reserved1,
               int reserved2, const QVariant &displayText);

    int reserved1;
    int reserved2;
    QDateTime time;
    double value;
    QString text;
    QVariant displayText;
};
