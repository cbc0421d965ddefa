// SPDX-License-Identifier: GPL-3.0-or-later
// Runs work once a window has painted itself for the first time.
#include "AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace {

constexpr int LatestMs = 1000;

} // namespace

AfterFirstPaint::AfterFirstPaint(QWidget *window, std::function<void()> work)
    : QObject(window), m_work(std::move(work))
{
    window->installEventFilter(this);
    // A timer of its own, which ends with this object: once the work has run, nothing fires.
    auto *latest = new QTimer(this);
    latest->setSingleShot(true);
    connect(latest, &QTimer::timeout, this, &AfterFirstPaint::finish);
    latest->start(LatestMs);
}

void AfterFirstPaint::run(QWidget *window, std::function<void()> work)
{
    new AfterFirstPaint(window, std::move(work));
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // After this paint and the flush to the screen that follows it.
        QTimer::singleShot(0, this, &AfterFirstPaint::finish);
    }
    return QObject::eventFilter(watched, event);
}

void AfterFirstPaint::finish()
{
    if (!m_work)
        return;
    parent()->removeEventFilter(this);
    const std::function<void()> work = std::exchange(m_work, nullptr);
    deleteLater();
    work();
}
