// SPDX-License-Identifier: GPL-3.0-or-later
// The notes the status bar carries: the virtual meter, no meter found, a recording not saved,
// recording stopped at Sample points, where the previous recording went.
#pragma once

#include <QObject>

class QAction;
class QLabel;
class QStatusBar;

class StatusNotes : public QObject
{
    Q_OBJECT

public:
    // Follows the Connect and Disconnect actions: neither enabled means no meter was found.
    StatusNotes(QStatusBar *bar, QAction *connectAction, QAction *disconnectAction);

    // Whether the meter the next connection opens is the virtual one.
    void setSimulated(bool simulated);

public slots:
    // An empty reason: the recording is saved again.
    void showNotSaved(const QString &reason);
    // Recording stopped at the sample-point limit, or goes on again.
    void showLimitReached(bool reached, int readings);
    // A function change ended the recording of function; 0 readings: the note goes.
    void showPreviousRecording(const QString &function, int readings);

private:
    void update();

    QAction *m_connect;
    QAction *m_disconnect;
    QLabel *m_virtualMeter;
    QLabel *m_noMeter;
    QLabel *m_notSaved;
    QLabel *m_limitReached;
    QLabel *m_previousRecording;
    bool m_simulated = false;
};
