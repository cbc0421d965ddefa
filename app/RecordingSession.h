// SPDX-License-Identifier: GPL-3.0-or-later
// What the record table holds (the live recording, a restored one that goes on, or a file viewed
// with recording paused) and which live readings are recorded into it.
#pragma once

#include <QObject>
#include <QString>

class QAction;
class QToolBar;

class RecordingSession : public QObject
{
    Q_OBJECT

public:
    // The meter's sampling options, as the plug-in holds them at this reading.
    struct Limits
    {
        bool infinite = true;
        int samplePoints = 0;
        bool skipRepeat = false;
    };
    // What becomes of one live reading.
    struct Step
    {
        // The table and the charts are emptied first: a new recording begins.
        bool startsNew = false;
        bool record = false;
    };

    // start and stop show whether live readings are recorded once a file has been viewed;
    // they are placed on bar then.
    RecordingSession(QAction *start, QAction *stop, QToolBar *bar, QObject *parent = nullptr);

    // While paused, live readings only reach the panel.
    bool paused() const { return m_paused; }
    // The table shows a file's readings, which are looked at, not added to.
    bool viewingFile() const { return m_viewingFile; }

    // functionKey tells one recording's readings from the next: the function text, or the
    // mode's name in dual display. function is the reading's own text.
    Step take(int functionCode, const QString &functionKey, const QString &function,
              const QString &valueText, const Limits &limits);

    // The table shows a journal's readings, the last of them of function; live readings of the
    // same function go on with them.
    void restored(int functionCode, const QString &function, int readings);
    // The table shows a file's readings; recording pauses until Start.
    void viewFile();
    // The table was emptied (Delete): the recording begins again from nothing.
    void cleared();
    // Start: a stopped recording goes on; a viewed file gives way to a new recording (the
    // caller has emptied the table).
    void start();
    void stop();
    // Shows the state on the actions again, after the link changed them.
    void showState();

signals:
    // A function change ended a recording of readings readings of function; 0 readings: the
    // table no longer follows on from an ended recording.
    void previousRecording(const QString &function, int readings);
    // Recording stopped at the sample-point limit with readings recorded, or goes on again.
    void limitReached(bool reached, int readings);

private:
    void setLimitReached(bool reached);
    void beginAgain(int readings);

    QAction *m_start;
    QAction *m_stop;
    QToolBar *m_bar;
    bool m_placed = false;
    bool m_paused = false;
    bool m_viewingFile = false;
    // The recording the table holds: its key, its readings and the text of the last one.
    QString m_key;
    QString m_name;
    int m_count = 0;
    QString m_lastText;
    bool m_limitReached = false;
    // A restored journal waits for its first live reading to tell whether it goes on.
    bool m_restoredPending = false;
    int m_restoredCode = -1;
};
