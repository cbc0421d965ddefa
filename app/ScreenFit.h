// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a window within the available area of its screen, title bar included.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace ScreenFit {

// The frame rect moved and shrunk so that it lies inside available; unchanged when it does.
QRect fitted(const QRect &frame, const QRect &available);
// Sizes the window to size, centred on its screen, both within the screen's available area.
void place(QWidget *window, const QSize &size);
// Moves and shrinks a window whose restored geometry reaches past its screen's available area.
void keepOnScreen(QWidget *window);

} // namespace ScreenFit
