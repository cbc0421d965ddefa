// SPDX-License-Identifier: GPL-3.0-or-later
// The dock "Statistics": the figures of the recording and of the chart's visible span.
#pragma once

#include <QDockWidget>

class QPushButton;
class QTableView;
class StatisticsModel;

class StatisticsDock : public QDockWidget
{
    Q_OBJECT

public:
    StatisticsDock(StatisticsModel *model, QWidget *parent = nullptr);

    QTableView *view() const { return m_view; }

signals:
    void limitsRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTableView *m_view;
    QPushButton *m_limits;
};
