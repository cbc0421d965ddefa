// SPDX-License-Identifier: GPL-3.0-or-later
// What the record table holds (the live recording, a restored one that goes on, or a file viewed
// with recording paused) and which live readings are recorded into it.
#include "RecordingSession.h"

#include "FunctionCodes.h"

#include <QAction>
#include <QToolBar>

RecordingSession::RecordingSession(QAction *start, QAction *stop, QToolBar *bar, QObject *parent)
    : QObject(parent), m_start(start), m_stop(stop), m_bar(bar)
{
}

RecordingSession::Step RecordingSession::take(int functionCode, const QString &functionKey,
                                              const QString &function, const QString &valueText,
                                              const Limits &limits)
{
    Step step;
    if (m_paused)
        return step;
    bool change = functionKey != m_key;
    if (m_restoredPending) {
        // A journal keeps the function's code and texts; the dual display's key, the mode's
        // name, it does not.
        const bool dual = functionCode == FunctionCodes::dualDisplay;
        const bool restoredDual = m_restoredCode == FunctionCodes::dualDisplay;
        change = dual ? !restoredDual : restoredDual || function != m_name;
        m_restoredPending = false;
    }
    if (change) {
        if (m_count > 0)
            emit previousRecording(m_name, m_count);
        step.startsNew = true;
        m_count = 0;
        setLimitReached(false);
    }
    m_key = functionKey;
    m_name = functionKey;
    if (!limits.infinite && m_count >= limits.samplePoints) {
        setLimitReached(true);
        return step;
    }
    if (limits.skipRepeat && valueText == m_lastText)
        return step;
    m_lastText = valueText;
    ++m_count;
    setLimitReached(false);
    step.record = true;
    return step;
}

void RecordingSession::restored(int functionCode, const QString &function, int readings)
{
    beginAgain(readings);
    m_viewingFile = false;
    m_paused = false;
    m_restoredPending = true;
    m_restoredCode = functionCode;
    m_name = function;
    showState();
}

void RecordingSession::viewFile()
{
    beginAgain(0);
    m_restoredPending = false;
    m_viewingFile = true;
    m_paused = true;
    if (!m_placed) {
        m_placed = true;
        m_bar->addAction(m_start);
        m_bar->addAction(m_stop);
    }
    showState();
}

void RecordingSession::cleared()
{
    beginAgain(0);
}

void RecordingSession::start()
{
    if (m_viewingFile) {
        beginAgain(0);
        m_viewingFile = false;
        // The first live reading begins the recording, whatever its function.
        m_restoredPending = false;
        m_key.clear();
    }
    m_paused = false;
    showState();
}

void RecordingSession::stop()
{
    m_paused = true;
    showState();
}

void RecordingSession::showState()
{
    if (!m_placed)
        return;
    m_start->setEnabled(m_paused);
    m_stop->setEnabled(!m_paused);
}

void RecordingSession::beginAgain(int readings)
{
    m_count = readings;
    setLimitReached(false);
    emit previousRecording(QString(), 0);
}

void RecordingSession::setLimitReached(bool reached)
{
    // Said once: the note stays until recording goes on.
    if (m_limitReached == reached)
        return;
    m_limitReached = reached;
    emit limitReached(reached, m_count);
}
