// SPDX-License-Identifier: GPL-3.0-or-later
// Answers the modal widgets of one class as they come up, for as long as it is in scope.
#pragma once

#include <QTimer>

#include <functional>

class QWidget;

class ModalAnswerer
{
public:
    // Runs handler, from inside the modal's own event loop, on each modal widget that inherits
    // className; the handler closes it, or it runs again on the same widget.
    ModalAnswerer(const char *className, std::function<void(QWidget *)> handler);

private:
    // Stopped with the answerer: no handler outlives what it captured, even when a test row
    // ends before its modal came up.
    QTimer timer;
};
