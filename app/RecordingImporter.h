// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a recording from a file into the window: reading it with progress and Cancel, the
// question before the table is replaced, and what went wrong.
#pragma once

#include "RecordingView.h"

#include <QObject>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;
struct LoadedRecording;

class RecordingImporter : public QObject
{
    Q_OBJECT

public:
    RecordingImporter(QWidget *window, RecordingView *view);

    // Asks for a file, then opens it.
    void chooseAndOpen();
    // A file opened to look at, or an interrupted journal taken back to go on with.
    enum class Purpose { View, Restore };
    // Reads the file; to view it, asks before a non-empty table is replaced; then shows it.
    // True when the table shows the file's readings.
    bool open(const QString &fileName, Purpose purpose = Purpose::View);

signals:
    // The table now holds the readings of a file to look at.
    void viewed();
    // The table now holds the journal fileName's readings, the last of them of function.
    void restored(const QString &fileName, int functionCode, const QString &function, int readings);

private:
    enum class Outcome { Loaded, Canceled, Failed };
    // Reads the file behind a progress dialog, which is handed to progress when it was read,
    // and makes it ready for the view.
    Outcome load(const QString &fileName, LoadedRecording *recording,
                 RecordingView::Prepared *prepared, std::unique_ptr<QProgressDialog> *progress);

    QWidget *m_window;
    RecordingView *m_view;
    bool m_busy = false;
};
