// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the journals: a journal a recording, fed with every recorded reading.
#include "RecordingJournal.h"

#include "DmmData.h"
#include "JournalFolder.h"
#include "JournalWriter.h"
#include "RunInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <utility>

RecordingJournal::RecordingJournal(const QString &model, const QString &version, QObject *parent)
    : QObject(parent), m_folder(JournalFolder::path()), m_model(model), m_version(version)
{
    m_writer = std::make_unique<JournalWriter>(
        m_folder, JournalFolder::keepBytes, [this](const QString &reason) {
            // From the writer's thread.
            QMetaObject::invokeMethod(
                this, [this, reason] { emit notSaved(reason); }, Qt::QueuedConnection);
        });
}

RecordingJournal::~RecordingJournal() = default;

void RecordingJournal::setDevice(const QString &name, bool simulated)
{
    m_device = name;
    m_simulated = simulated;
}

void RecordingJournal::startNew()
{
    if (m_open)
        m_writer->close();
    m_open = false;
    m_continueFile.clear();
}

void RecordingJournal::continueIn(const QString &fileName)
{
    startNew();
    m_continueFile = fileName;
}

void RecordingJournal::record(const DmmData *data)
{
    if (!m_enabled || m_closed) {
        delete data;
        return;
    }
    if (!m_open) {
        const RunInfo run = RunInfo::begin(QCoreApplication::applicationName(), m_version, m_model,
                                           m_device, m_simulated);
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(
            run.startedMsecsSinceEpoch, Qt::OffsetFromUTC, run.startedUtcOffsetSeconds);
        // A restored journal gets a run of its own for the readings that go on in it.
        QString fileName = std::exchange(m_continueFile, QString());
        if (fileName.isEmpty())
            fileName = JournalFolder::newFileName(m_folder, start);
        // The last journal may not be on disk yet when the next begins in the same millisecond.
        for (int ms = 1; fileName == m_lastFile; ++ms)
            fileName = JournalFolder::newFileName(m_folder, start.addMSecs(ms));
        m_lastFile = fileName;
        m_writer->open(fileName, run, data->mode()->functionCode());
        m_open = true;
    }
    m_writer->append(data);
}

void RecordingJournal::close()
{
    startNew();
    m_closed = true;
    m_writer->flush();
}

void RecordingJournal::flush()
{
    m_writer->flush();
}

qint64 RecordingJournal::savedReadings() const
{
    return m_writer->committedReadings();
}
