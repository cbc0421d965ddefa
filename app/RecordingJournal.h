// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the journals: a journal a recording, fed with every recorded reading.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class DmmData;
class JournalWriter;

class RecordingJournal : public QObject
{
    Q_OBJECT

public:
    RecordingJournal(const QString &model, const QString &version, QObject *parent = nullptr);
    // Ends the open journal cleanly.
    ~RecordingJournal() override;

    QString folder() const { return m_folder; }
    // The meter the next journals are recorded from.
    void setDevice(const QString &name, bool simulated);
    // The next recorded reading begins a new journal; the open one has ended cleanly.
    void startNew();
    // The next recorded reading goes on in the journal fileName, restored into the table.
    void continueIn(const QString &fileName);
    // Takes ownership of the reading.
    void record(const DmmData *data);
    // Off keeps recordings in memory only: what a measurement compares the journal with.
    void setEnabled(bool on) { m_enabled = on; }
    // Ends the open journal cleanly and waits until it is on disk. Readings that arrive later
    // (the window is closing) begin no journal.
    void close();
    // Waits until every reading recorded so far is on disk (or given up).
    void flush();
    // Readings on disk so far, all journals of this window together; from any thread.
    qint64 savedReadings() const;

signals:
    // A journal cannot be written; the recording goes on in memory only. An empty reason:
    // a later recording is saved again.
    void notSaved(const QString &reason);

private:
    QString m_folder;
    QString m_model;
    QString m_version;
    QString m_device;
    bool m_simulated = false;
    bool m_open = false;
    bool m_enabled = true;
    bool m_closed = false;
    QString m_continueFile;
    QString m_lastFile;
    std::unique_ptr<JournalWriter> m_writer;
};
