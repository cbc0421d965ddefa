// SPDX-License-Identifier: GPL-3.0-or-later
// The notes the status bar carries: the virtual meter, no meter found, a recording not saved,
// recording stopped at Sample points, where the previous recording went.
#include "StatusNotes.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>

// Puts five labels into the status bar, hidden at first, and shows each on its own cue. The two
// meter notes are worked out in update() from the enabled states of the Connect and Disconnect
// actions and the simulated flag; the other three follow the slots. The slots are not independent:
// showPreviousRecording() words its note by whether the not-saved note is up at that moment, so
// showNotSaved() has to come before it for a recording that failed.
StatusNotes::StatusNotes(QStatusBar *bar, QAction *connectAction, QAction *disconnectAction)
    : QObject(bar), m_connect(connectAction), m_disconnect(disconnectAction)
{
    auto note = [bar](const char *name, const QString &text) {
        auto *label = new QLabel(text, bar);
        label->setObjectName(QLatin1String(name));
        // Hidden before it is added: the status bar shows an added widget unless it was hidden
        // explicitly.
        label->hide();
        bar->addWidget(label);
        return label;
    };
    m_virtualMeter = note("noteVirtualMeter", tr("Virtual meter (simulation)"));
    m_noMeter = note("noteNoMeter", tr("No meter found. Connect the meter's USB cable; the "
                                       "README says what to do if this stays."));
    m_notSaved = note("noteNotSaved", QString());
    m_limitReached = note("noteLimitReached", QString());
    m_previousRecording = note("notePreviousRecording", QString());
    // changed() also fires for a new text or icon; update() derives everything afresh, so extra
    // calls do no harm.
    connect(m_connect, &QAction::changed, this, &StatusNotes::update);
    connect(m_disconnect, &QAction::changed, this, &StatusNotes::update);
    update();
}

void StatusNotes::setSimulated(bool simulated)
{
    m_simulated = simulated;
    update();
}

void StatusNotes::showNotSaved(const QString &reason)
{
    if (reason.isEmpty()) {
        m_notSaved->hide();
        return;
    }
    // Said once: the same reason again changes nothing.
    m_notSaved->setText(tr("This recording is not being saved: %1").arg(reason));
    m_notSaved->setToolTip(m_notSaved->text());
    m_notSaved->show();
}

void StatusNotes::showLimitReached(bool reached, int readings)
{
    // The text is set even when reached is false; the label is then hidden, so its number is not
    // seen.
    m_limitReached->setText(tr("Recording stopped at %1 readings (Sample points in Options)")
                                .arg(QLocale().toString(readings)));
    m_limitReached->setVisible(reached);
}

void StatusNotes::showPreviousRecording(const QString &function, int readings)
{
    if (readings <= 0) {
        m_previousRecording->hide();
        return;
    }
    const QString count = QLocale().toString(readings);
    // The journal that failed kept nothing to open again.
    m_previousRecording->setText(
        !m_notSaved->isHidden()
            ? tr("The %1 recording (%2 readings) ended; it could not be saved.")
                  .arg(function, count)
            : tr("The %1 recording (%2 readings) was kept: Import opens it.").arg(function, count));
    m_previousRecording->show();
}

void StatusNotes::update()
{
    const bool connected = m_disconnect->isEnabled();
    m_virtualMeter->setVisible(connected && m_simulated);
    // Connect is disabled during a connection too, so it alone does not mean that no meter was
    // found.
    m_noMeter->setVisible(!connected && !m_connect->isEnabled());
}
