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
    void record(const DmmData &data);
    // Ends the open journal cleanly and waits until it is on disk.
    void close();
    // Waits until every reading recorded so far is on disk (or given up).
    void flush();

signals:
    // A journal cannot be written; the recording goes on in memory only.
    void notSaved(const QString &reason);

private:
    QString m_folder;
    QString m_model;
    QString m_version;
    QString m_device;
    bool m_simulated = false;
    bool m_open = false;
    QString m_lastFile;
    std::unique_ptr<JournalWriter> m_writer;
};
