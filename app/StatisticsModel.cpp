// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of the Statistics dock: the recording and the chart's visible span side by side.
#include "StatisticsModel.h"

#include "ChartLine.h"
#include "DMMChart.h"
#include "LimitWatch.h"
#include "SiUnit.h"

namespace {

// Serves the figures as a read-only table, one row per Figure and one column per Span, from two
// SpanStatistics that refresh() takes from the chart's first line. Signals of the chart and the
// limit watch only queue a refresh, so the stored spans may trail the chart until the event loop
// turns. A view reaches a cell through data(), which checks the index and hands on to text(). The
// outside-limits count is not stored in a span but asked of the limit watch whenever the cell is
// read.
QString elapsedText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    QString text = QStringLiteral("%1:%2:%3.%4")
                       .arg(seconds / 3600 % 24, 2, 10, QLatin1Char('0'))
                       .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                       .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    // The hours above wrap at 24, so whole days go in front: 90061005 ms is 90061 s and gives "1 d
    // 01:01:01.005".
    if (seconds >= 24 * 3600)
        text.prepend(QStringLiteral("%1 d ").arg(seconds / (24 * 3600)));
    return text;
}

} // namespace

StatisticsModel::StatisticsModel(DMMChart *chart, LimitWatch *limits, QObject *parent)
    : QAbstractTableModel(parent), m_chart(chart), m_limits(limits)
{
    connect(chart, &DMMChart::contentChanged, this, &StatisticsModel::scheduleRefresh);
    connect(limits, &LimitWatch::countChanged, this, &StatisticsModel::scheduleRefresh);
    // Fills both spans before a view can ask for them; the chart must have its first line by now,
    // since refresh() dereferences it.
    refresh();
}

int StatisticsModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children: a valid parent gets 0 rows, as Qt expects of a table model.
    return parent.isValid() ? 0 : FigureCount;
}

int StatisticsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : SpanCount;
}

QVariant StatisticsModel::data(const QModelIndex &index, int role) const
{
    // Also keeps the casts below in range, so that text() never indexes m_spans with SpanCount.
    if (!index.isValid() || index.row() >= FigureCount || index.column() >= SpanCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return text(Figure(index.row()), Span(index.column()));
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant StatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section == Recording ? tr("Recording") : tr("Visible");
    switch (section) {
    case Readings:
        return tr("Readings");
    case Overloads:
        return tr("Overloads (OL)");
    case Minimum:
        return tr("Minimum");
    case Maximum:
        return tr("Maximum");
    case Mean:
        return tr("Mean");
    case StandardDeviation:
        return tr("Standard deviation");
    case First:
        return tr("First");
    case Last:
        return tr("Last");
    case Elapsed:
        return tr("Elapsed");
    case OutsideLimits:
        return tr("Outside limits");
    }
    return QVariant();
}

QString StatisticsModel::text(Figure figure, Span span) const
{
    const SpanStatistics &s = m_spans[span];
    // Without a single value the four value figures stay blank instead of showing a number that
    // was never measured.
    const bool values = s.values.count() > 0;
    const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    switch (figure) {
    case Readings:
        return QString::number(s.readings());
    case Overloads:
        return QString::number(s.overloads);
    case Minimum:
        return values ? SiUnit::format(s.values.minimum(), s.baseUnit) : QString();
    case Maximum:
        return values ? SiUnit::format(s.values.maximum(), s.baseUnit) : QString();
    case Mean:
        return values ? SiUnit::format(s.values.mean(), s.baseUnit) : QString();
    case StandardDeviation:
        return values ? SiUnit::format(s.values.standardDeviation(), s.baseUnit) : QString();
    case First:
        // An invalid date turns into an empty string by itself; only Elapsed has to test for one.
        return s.first.toString(timeFormat);
    case Last:
        return s.last.toString(timeFormat);
    case Elapsed:
        return s.first.isValid() ? elapsedText(s.elapsedMs()) : QString();
    case OutsideLimits:
        // Counted as the readings come; the visible span has no count of its own.
        return span == Recording && m_limits->limits().isSet()
                   ? QString::number(m_limits->outsideCount())
                   : QString();
    case FigureCount:
        break;
    }
    return QString();
}

void StatisticsModel::scheduleRefresh()
{
    // A burst of readings in one turn of the event loop costs one update.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, &StatisticsModel::refresh, Qt::QueuedConnection);
}

void StatisticsModel::refresh()
{
    // Cleared before the work, so a change signalled from here on queues another refresh instead
    // of being lost.
    m_refreshPending = false;
    const ChartLine &line = *m_chart->lines().first();
    // Without points last is -1, and the recording's span runs from 0 to -1.
    const int last = line.pointCount() - 1;
    m_spans[Recording] = SpanStatistics::of(line, 0, last);
    m_spans[Visible] = m_chart->zoomed()
                           ? SpanStatistics::of(line, m_chart->viewStart(), m_chart->viewEnd())
                           : m_spans[Recording];
    // The numbers of rows and columns are fixed, so reporting every cell as changed is enough and
    // no model reset is needed.
    emit dataChanged(index(0, 0), index(FigureCount - 1, SpanCount - 1));
}
