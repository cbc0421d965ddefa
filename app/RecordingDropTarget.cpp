// SPDX-License-Identifier: GPL-3.0-or-later
// A file dropped on the window opens as a recording.
#include "RecordingDropTarget.h"

#include "RecordingImporter.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// Watches the window's drag and drop events and hands a dropped file to the importer. The drag and
// the drop are put to the same test, droppedFile(), so a drag is accepted here just when its drop
// would be. Events that fail it take their usual way.
QString droppedFile(const QMimeData *mime)
{
    // Two files at once, or dragged text without a URL, give an empty name.
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return QString();
    const QUrl url = mime->urls().first();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

RecordingDropTarget::RecordingDropTarget(QWidget *window, RecordingImporter *importer)
    : QObject(window), m_importer(importer)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool RecordingDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves them.
        auto *drag = static_cast<QDropEvent *>(event);
        if (!droppedFile(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        // Copied out now, as the event's data may be gone when the queued call runs.
        const QString fileName = droppedFile(drop->mimeData());
        if (!fileName.isEmpty()) {
            drop->acceptProposedAction();
            // The dragging program waits for the drop to end; the file opens after it.
            QMetaObject::invokeMethod(
                m_importer, [this, fileName] { m_importer->open(fileName); }, Qt::QueuedConnection);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
