// SPDX-License-Identifier: GPL-3.0-or-later
// Running statistics per function and base unit, in constant memory.
#include "ReadingStats.h"

#include "Reading.h"
#include "ReadingFormat.h"
#include "SiUnit.h"

#include <QStringList>
#include <cmath>

// Sorts readings into series by function and base unit and folds each value into its series'
// running figures, so the readings themselves are not kept. add() changes m_series and leaves
// m_last on the series it used. table() only reads them, so it can be called between additions.
// First and last times follow the order of the calls, not the order of the clock.
void ReadingStats::add(const Reading &reading)
{
    // Leaves before the search, so such a reading opens no series and moves no last time; a NaN
    // let in would stay in the mean for good.
    if (!std::isfinite(reading.value))
        return;
    auto matches = [&reading](const Series &series) {
        return series.function == reading.function && series.unit == reading.baseUnit;
    };
    // The test for -1 comes first because at() needs a valid index. The search runs only when the
    // function or base unit differs from the reading before.
    if (m_last < 0 || !matches(m_series.at(m_last))) {
        m_last = -1;
        for (int i = 0; i < m_series.size() && m_last < 0; ++i) {
            if (matches(m_series.at(i)))
                m_last = i;
        }
        if (m_last < 0) {
            Series series;
            series.function = reading.function;
            series.unit = reading.baseUnit;
            series.firstMs = reading.msecsSinceEpoch;
            series.firstOffset = reading.utcOffsetSeconds;
            m_series.append(series);
            m_last = m_series.size() - 1;
        }
    }
    // Taken after the append, which may move the elements.
    Series &series = m_series[m_last];
    series.values.add(reading.value);
    series.lastMs = reading.msecsSinceEpoch;
    series.lastOffset = reading.utcOffsetSeconds;
}

QString ReadingStats::table() const
{
    // With the prefix that suits each figure: "125.3 mA", "41.2 µA".
    auto number = [](double value, const QString &unit) { return SiUnit::format(value, unit); };
    auto time = [](qint64 ms, int offset) {
        QByteArray text;
        ReadingFormat::appendIsoTime(&text, ms, offset);
        return QString::fromLatin1(text);
    };
    QVector<QStringList> rows;
    rows.append({QStringLiteral("function"), QStringLiteral("unit"), QStringLiteral("count"),
                 QStringLiteral("minimum"), QStringLiteral("maximum"), QStringLiteral("mean"),
                 QStringLiteral("std.dev."), QStringLiteral("first"), QStringLiteral("last")});
    for (const Series &series : m_series) {
        const RunningStats &values = series.values;
        rows.append(
            {series.function, series.unit, QString::number(values.count()),
             number(values.minimum(), series.unit), number(values.maximum(), series.unit),
             number(values.mean(), series.unit), number(values.standardDeviation(), series.unit),
             time(series.firstMs, series.firstOffset), time(series.lastMs, series.lastOffset)});
    }
    QVector<int> widths(rows.first().size(), 0);
    for (const QStringList &row : rows) {
        for (int i = 0; i < row.size(); ++i)
            widths[i] = qMax(widths[i], row.at(i).size());
    }
    QString table;
    for (const QStringList &row : rows) {
        QString line;
        // Two spaces part the columns: the header "function", if widest, is padded from 8 to 10
        // characters. The last column gets no gap.
        for (int i = 0; i < row.size(); ++i)
            line += row.at(i).leftJustified(widths[i] + (i + 1 < row.size() ? 2 : 0));
        table += line.trimmed() + QLatin1Char('\n');
    }
    if (m_series.isEmpty())
        table += QStringLiteral("(no readings with a value)\n");
    return table;
}
