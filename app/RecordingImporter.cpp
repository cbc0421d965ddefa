// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a recording from a file into the window: reading it with progress and Cancel, the
// question before the table is replaced, and what went wrong.
#include "RecordingImporter.h"

#include "JournalFolder.h"
#include "LoadedRecording.h"
#include "RecordingReader.h"
#include "RecordingView.h"
#include "RecordingsDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

RecordingImporter::RecordingImporter(QWidget *window, RecordingView *view)
    : QObject(window), m_window(window), m_view(view)
{
}

void RecordingImporter::chooseAndOpen()
{
    const QString folder = JournalFolder::path();
    // The window's own recordings first, described; any other file through the file dialog.
    RecordingsDialog recordings(folder, m_window);
    if (!recordings.isEmpty()) {
        if (recordings.exec() != QDialog::Accepted)
            return;
        if (!recordings.chosen().isEmpty()) {
            open(recordings.chosen());
            return;
        }
    }
    const QString fileName = QFileDialog::getOpenFileName(
        m_window, tr("Open a recording"), QFileInfo(folder).isDir() ? folder : QString(),
        QStringLiteral("Recordings (*.sqlite *.sqlite3 *.db *.csv *.jsonl *.ndjson *.json);;"
                       "All files (*)"));
    if (!fileName.isEmpty())
        open(fileName);
}

bool RecordingImporter::open(const QString &fileName, Purpose purpose)
{
    // A drop or a second request while a file is being read waits for nothing: it is ignored.
    if (m_busy)
        return false;
    m_busy = true;
    LoadedRecording recording;
    // Packed where it is read, so that showing it takes no time on this thread.
    recording.packing = true;
    RecordingView::Prepared prepared;
    std::unique_ptr<QProgressDialog> progress;
    const Outcome outcome = load(fileName, &recording, &prepared, &progress);
    bool shown = false;
    if (outcome == Outcome::Loaded) {
        // The same question as the Delete action's, before the table is replaced; no progress
        // stays over it.
        const bool ask = purpose == Purpose::View && !m_view->isEmpty();
        if (ask)
            progress.reset();
        if (!ask ||
            QMessageBox::question(
                m_window, QString(),
                QCoreApplication::translate("Widget", "Are you sure you want to delete this data?"),
                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            const int readings = prepared.rows.size();
            const QString lastFunction = prepared.rows.function(readings - 1);
            // The reading has ended once its rows are shown: the progress stays until then,
            // or goes with the window.
            QPointer<QProgressDialog> reading = progress.release();
            m_view->show(std::move(prepared), [reading] { delete reading; });
            shown = true;
            if (purpose == Purpose::Restore)
                emit restored(fileName, recording.functionCode, lastFunction, readings);
            else
                emit viewed();
            if (recording.skipped > 0) {
                delete reading;
                QMessageBox::information(
                    m_window, QString(),
                    tr("%n record(s) of %1 could not be read and were left out.", "",
                       recording.skipped)
                        .arg(QDir::toNativeSeparators(fileName)));
            }
        }
    }
    progress.reset();
    m_busy = false;
    return shown;
}

RecordingImporter::Outcome RecordingImporter::load(const QString &fileName,
                                                   LoadedRecording *recording,
                                                   RecordingView::Prepared *prepared,
                                                   std::unique_ptr<QProgressDialog> *progressDialog)
{
    std::atomic<int> progress{0};
    std::atomic<bool> cancel{false};
    RecordingReader reader(&progress, &cancel);
    RecordingReader::Result result = RecordingReader::Result::Unreadable;

    // Gone before any message: a progress dialog left behind would show itself over it.
    auto dialog = std::make_unique<QProgressDialog>(
        tr("Opening %1 ...").arg(QFileInfo(fileName).fileName()), tr("Cancel"), 0, 1000, m_window);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    // Shown by the poll below, never by the dialog's own timer.
    dialog->setMinimumDuration(std::numeric_limits<int>::max());
    dialog->hide();
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    connect(&poll, &QTimer::timeout, dialog.get(), [&] {
        // A file read in a blink shows no dialog; a slow one shows it, whether its progress
        // moves or it waits on a slow medium.
        if (!dialog->isVisible() && clock.elapsed() >= 400)
            dialog->show();
        dialog->setValue(progress.load());
        if (dialog->wasCanceled())
            cancel = true;
    });
    connect(dialog.get(), &QProgressDialog::canceled, &loop, [&] { cancel = true; });
    std::thread worker([&] {
        result = reader.read(fileName, recording);
        if (result == RecordingReader::Result::Read)
            *prepared =
                RecordingView::prepare(std::move(recording->packed), recording->functionCode);
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    poll.start(50);
    loop.exec();
    worker.join();
    poll.stop();

    if (cancel || result == RecordingReader::Result::Canceled)
        return Outcome::Canceled;
    const QString name = QDir::toNativeSeparators(fileName);
    QString problem;
    switch (result) {
    case RecordingReader::Result::Read:
        // Kept until the rows are shown.
        *progressDialog = std::move(dialog);
        return Outcome::Loaded;
    case RecordingReader::Result::Canceled:
        return Outcome::Canceled;
    case RecordingReader::Result::NotRecording:
        problem = tr("%1 is not a recording. A recording is a journal of this window, or a "
                     "database, CSV file or JSON Lines file written by dv215340-log.")
                      .arg(name);
        break;
    case RecordingReader::Result::Damaged:
        problem = tr("%1 is damaged and cannot be opened.").arg(name);
        break;
    case RecordingReader::Result::Empty:
        problem = tr("%1 holds no readings.").arg(name);
        break;
    case RecordingReader::Result::Locked:
        problem = tr("%1 is being recorded by another window. It opens once that window ends the "
                     "recording.")
                      .arg(name);
        break;
    case RecordingReader::Result::Unreadable:
        problem = tr("%1 cannot be opened: %2").arg(name, reader.detail());
        break;
    }
    dialog.reset();
    QMessageBox::warning(m_window, QString(), problem, QMessageBox::Ok);
    return Outcome::Failed;
}
