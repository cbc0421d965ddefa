// SPDX-License-Identifier: GPL-3.0-or-later
// The record table written to a workbook off the user-interface thread, with a progress dialog.
#include "ExportRunner.h"

#include "DataModel.h"
#include "TableSnapshot.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

#include <memory>

namespace {

// The longest the copying holds the event loop at a time.
constexpr int SliceMs = 20;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

ExportRunner::ExportRunner(QWidget *window) : window(window) {}

WorkbookExport::Result ExportRunner::run(const QAbstractItemModel &model, const QStringList &titles,
                                         const QString &fileName)
{
    m_closeRequested = false;
    // Input is held off from the start: the dialog, which would do it, shows only later.
    qApp->installEventFilter(this);
    QProgressDialog progress(tr("Exporting the data..."), QString(), 0, model.rowCount(), window);
    progressDialog = &progress;
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setCancelButton(nullptr);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(ProgressDelayMs);
    progress.setValue(0);

    // The record table's rows are copied whole, packed as they are; any other model's
    // display values in slices.
    const auto *table = qobject_cast<const DataModel *>(&model);
    const std::unique_ptr<const DataModel> copy = table ? table->copy() : nullptr;
    const std::unique_ptr<TableSnapshot> snapshot =
        table ? nullptr : std::make_unique<TableSnapshot>(model);
    while (snapshot && !snapshot->copy(SliceMs)) {
        progress.setValue(snapshot->copiedRows());
        QCoreApplication::processEvents();
    }
    const QAbstractItemModel &rows =
        copy ? static_cast<const QAbstractItemModel &>(*copy) : *snapshot;

    WorkbookExport::Result result = WorkbookExport::Result::Failed;
    if (!snapshot || !snapshot->lost()) {
        // Writing has no steps to count: the bar turns into a busy indicator.
        progress.setRange(0, 0);
        QEventLoop loop;
        const std::unique_ptr<QThread> writer(QThread::create([&] {
            result = WorkbookExport::write(rows, titles, fileName);
            // Freed here too: a million rows take a while.
            if (snapshot)
                snapshot->release();
        }));
        connect(writer.get(), &QThread::finished, &loop, &QEventLoop::quit);
        writer->start();
        loop.exec();
        // The loop also ends when the application quits; the file is finished all the same.
        writer->wait();
    }
    qApp->removeEventFilter(this);
    progressDialog = nullptr;
    return result;
}

bool ExportRunner::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserInput(event->type()))
        return true;
    // Neither the window nor the dialog closes under a running export.
    if (event->type() == QEvent::Close && (watched == window || watched == progressDialog)) {
        // A close of every window (the session ending, Ctrl+C) reaches the dialog first; the
        // dialog's own close button alone does not close the program.
        if (watched == window || !event->spontaneous())
            m_closeRequested = true;
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
