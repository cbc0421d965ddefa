// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics dock and the limits, wired to the window's chart, table and status bar.
#include "InstrumentTools.h"

#include "DMMChart.h"
#include "DataModel.h"
#include "LimitRowDelegate.h"
#include "LimitWatch.h"
#include "LimitsDialog.h"
#include "StatisticsDock.h"
#include "StatisticsModel.h"

#include <QAction>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableView>

namespace {
// Long enough to be read, short enough not to stand for the present state.
const int crossingNoteMs = 10000;
} // namespace

// Builds the limit watch, the statistics model and the dock, and connects them to widgets the
// window already has. Readings enter through check() and go to the limit watch, whose signals
// drive the status bar note, the chart's limit lines and the table's repaint. The limits
// themselves are held in the watch alone: the dialog edits a set of them and hands it back on
// acceptance. The model is created after the watch and before the dock because each takes the one
// before it.
InstrumentTools::InstrumentTools(QMainWindow *window, DMMChart *chart, QDockWidget *recordDock,
                                 QTableView *table, QStatusBar *statusBar)
    : QObject(window), m_window(window), m_chart(chart), m_table(table),
      m_limits(new LimitWatch(this)), m_model(new StatisticsModel(chart, m_limits, this)),
      m_dock(new StatisticsDock(m_model, window)),
      m_limitsAction(new QAction(tr("Limits..."), this))
{
    window->tabifyDockWidget(recordDock, m_dock);
    // Tabbed first and then hidden, so it has its place beside the record dock when the user shows
    // it.
    m_dock->hide();
    m_limitsAction->setObjectName(QStringLiteral("actionLimits"));
    connect(m_limitsAction, &QAction::triggered, this, &InstrumentTools::editLimits);
    connect(m_dock, &StatisticsDock::limitsRequested, this, &InstrumentTools::editLimits);

    // Right-click on the chart: the value and time axes, the dock and the limits.
    auto *fit = new QAction(tr("Fit values to the data"), this);
    fit->setObjectName(QStringLiteral("actionFitValues"));
    fit->setCheckable(true);
    // The connection reacts to later toggles only; the chart's state at start is not set from
    // here.
    connect(fit, &QAction::toggled, chart, &DMMChart::setFitValues);
    auto *time = new QAction(tr("Time axis"), this);
    time->setObjectName(QStringLiteral("actionTimeAxis"));
    time->setCheckable(true);
    connect(time, &QAction::toggled, chart, &DMMChart::setTimeAxis);
    // With this policy Qt builds the menu from the chart's own actions, in the order they are
    // added below.
    chart->setContextMenuPolicy(Qt::ActionsContextMenu);
    chart->addAction(fit);
    chart->addAction(time);
    chart->addAction(m_dock->toggleViewAction());
    chart->addAction(m_limitsAction);

    // The view does not take ownership of a delegate, so the table is also given as its parent.
    table->setItemDelegate(
        new LimitRowDelegate(m_limits, DataModel::ValueColumn, DataModel::UnitColumn, table));
    // New limits affect rows already on screen, which would otherwise keep their old look until
    // something else repainted them.
    connect(m_limits, &LimitWatch::limitsChanged, this, [this] {
        showLimitLines();
        m_table->viewport()->update();
    });
    connect(m_limits, &LimitWatch::crossed, statusBar,
            [statusBar](const QString &note) { statusBar->showMessage(note, crossingNoteMs); });
    // A new recording starts its count afresh.
    connect(chart, &DMMChart::contentChanged, this, [this] {
        if (!m_chart->hasData())
            m_limits->restartCount();
    });
}

void InstrumentTools::check(const DmmData &data)
{
    m_limits->check(data);
}

void InstrumentTools::editLimits()
{
    // Cancelling leaves the watch untouched, so no limitsChanged follows from here.
    LimitsDialog dialog(m_limits->limits(), m_window);
    if (dialog.exec() == QDialog::Accepted)
        m_limits->setLimits(dialog.limits());
}

void InstrumentTools::showLimitLines()
{
    const Limits &limits = m_limits->limits();
    // The list is rebuilt from nothing each time: an upper limit of 5 alone gives {5}, and with
    // both limits off the chart gets an empty list, which replaces the earlier lines.
    QVector<double> lines;
    if (limits.hasUpper)
        lines.append(limits.upper);
    if (limits.hasLower)
        lines.append(limits.lower);
    m_chart->setLimitLines(lines);
}
