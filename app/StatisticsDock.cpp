// SPDX-License-Identifier: GPL-3.0-or-later
// The dock "Statistics": the figures of the recording and of the chart's visible span.
#include "StatisticsDock.h"

#include "StatisticsModel.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

StatisticsDock::StatisticsDock(StatisticsModel *model, QWidget *parent)
    : QDockWidget(tr("Statistics"), parent), m_view(new QTableView),
      m_limits(new QPushButton(tr("Limits...")))
{
    // The name under which the window's layout stores the dock's place and hidden state.
    setObjectName(QStringLiteral("dwStatistics"));
    m_view->setObjectName(QStringLiteral("tvStatistics"));
    m_view->setModel(model);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Rows fit their texts while shown (showEvent).
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_limits->setObjectName(QStringLiteral("btnLimits"));
    m_limits->setToolTip(tr("Set the upper and lower limits that readings are checked against"));
    connect(m_limits, &QPushButton::clicked, this, &StatisticsDock::limitsRequested);

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_view);
    layout->addWidget(m_limits, 0, Qt::AlignLeft);
    setWidget(content);
}

void StatisticsDock::showEvent(QShowEvent *event)
{
    QHeaderView *rows = m_view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::ResizeToContents);
    rows->resizeSections(QHeaderView::ResizeToContents);
    QDockWidget::showEvent(event);
}

void StatisticsDock::hideEvent(QHideEvent *event)
{
    // The figures change with every reading; fitting the rows of a hidden dock to them would
    // lay it out each time for nobody.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QDockWidget::hideEvent(event);
}
