// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of the Statistics dock: the recording and the chart's visible span side by side.
#pragma once

#include "SpanStatistics.h"

#include <QAbstractTableModel>

class DMMChart;
class LimitWatch;

class StatisticsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Figure {
        Readings,
        Overloads,
        Minimum,
        Maximum,
        Mean,
        StandardDeviation,
        First,
        Last,
        Elapsed,
        OutsideLimits,
        FigureCount
    };
    enum Span { Recording, Visible, SpanCount };

    StatisticsModel(DMMChart *chart, LimitWatch *limits, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const SpanStatistics &statistics(Span span) const { return m_spans[span]; }
    // The figure as the dock shows it.
    QString text(Figure figure, Span span) const;

    // Recomputes now; changes of the chart are otherwise gathered into one update per turn of
    // the event loop.
    void refresh();

private:
    void scheduleRefresh();

    DMMChart *m_chart;
    LimitWatch *m_limits;
    SpanStatistics m_spans[SpanCount];
    bool m_refreshPending = false;
};
