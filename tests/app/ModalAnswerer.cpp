// SPDX-License-Identifier: GPL-3.0-or-later
// Answers the modal widgets of one class as they come up, for as long as it is in scope.
#include "ModalAnswerer.h"

#include <QApplication>
#include <QWidget>

ModalAnswerer::ModalAnswerer(const char *className, std::function<void(QWidget *)> handler)
{
    QObject::connect(&timer, &QTimer::timeout, [className, handler = std::move(handler)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->inherits(className))
            handler(modal);
    });
    timer.start(10);
}
