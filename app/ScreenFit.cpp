// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a window within the available area of its screen, title bar included.
#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

void fitNow(QWidget *window);

QScreen *screenOf(const QWidget *window)
{
    QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

namespace ScreenFit {

QRect fitted(const QRect &frame, const QRect &available)
{
    if (available.isEmpty())
        return frame;
    QRect result(frame.topLeft(), frame.size().boundedTo(available.size()));
    if (result.right() > available.right())
        result.moveRight(available.right());
    if (result.bottom() > available.bottom())
        result.moveBottom(available.bottom());
    if (result.left() < available.left())
        result.moveLeft(available.left());
    if (result.top() < available.top())
        result.moveTop(available.top());
    return result;
}

void place(QWidget *window, const QSize &size)
{
    window->resize(size);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Centred on the whole screen, as always where it fits.
    const QRect desktop = screen->geometry();
    window->move((desktop.width() - window->width()) / 2,
                 (desktop.height() - window->height()) / 2);
    keepOnScreen(window);
}

void keepOnScreen(QWidget *window)
{
    fitNow(window);
    // A restored dock layout may grow the window once its layout is applied.
    QMetaObject::invokeMethod(
        window, [window] { fitNow(window); }, Qt::QueuedConnection);
}

} // namespace ScreenFit

namespace {

void fitNow(QWidget *window)
{
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    // The frame (title bar and borders) as well; before the first show it is not known yet,
    // and a typical one is assumed.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                     frame.right() - inner.right(), frame.bottom() - inner.bottom());
    if (margins.isNull() && !window->isVisible())
        margins = QMargins(4, 30, 4, 4);
    const QRect outer = inner.marginsAdded(margins);
    const QRect placed = ScreenFit::fitted(outer, screen->availableGeometry());
    if (placed == outer)
        return;
    // move() places the frame, resize() sets the inside.
    window->resize(placed.marginsRemoved(margins).size());
    window->move(placed.topLeft());
}

} // namespace
