// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics dock and the limits, wired to the window's chart, table and status bar.
#pragma once

#include <QObject>

class DMMChart;
class DmmData;
class LimitWatch;
class QAction;
class QDockWidget;
class QMainWindow;
class QStatusBar;
class QTableView;
class StatisticsDock;
class StatisticsModel;

class InstrumentTools : public QObject
{
    Q_OBJECT

public:
    // The dock goes beside recordDock, hidden until the user shows it; the table shows a
    // DataModel.
    InstrumentTools(QMainWindow *window, DMMChart *chart, QDockWidget *recordDock,
                    QTableView *table, QStatusBar *statusBar);

    // Each recorded reading, before the window lets go of it.
    void check(const DmmData &data);

    LimitWatch *limitWatch() const { return m_limits; }
    StatisticsModel *statisticsModel() const { return m_model; }
    StatisticsDock *dock() const { return m_dock; }
    QAction *limitsAction() const { return m_limitsAction; }

public slots:
    void editLimits();

private:
    void showLimitLines();

    QMainWindow *m_window;
    DMMChart *m_chart;
    QTableView *m_table;
    LimitWatch *m_limits;
    StatisticsModel *m_model;
    StatisticsDock *m_dock;
    QAction *m_limitsAction;
};
