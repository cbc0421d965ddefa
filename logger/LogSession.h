// SPDX-License-Identifier: GPL-3.0-or-later
// One logging run: picks and opens the device, feeds every reading to the sinks, ends cleanly.
#pragma once

#include "AlarmWatch.h"
#include "DeviceRecord.h"
#include "LoggerOptions.h"
#include "MeterPlugins.h"
#include "ReadingStats.h"
#include "RunInfo.h"
#include "StatusLine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

class DmmData;
class ReadingSink;

class LogSession : public QObject
{
    Q_OBJECT

public:
    // Exit codes of the program.
    enum ExitCode { Success = 0, Failure = 2, AlarmFired = 3 };

    LogSession(const LoggerOptions &options, bool statusLine, QObject *parent = nullptr);
    ~LogSession() override;

    // Loads the plug-ins from appDir/Lib and sets the run going. Returns the exit code when
    // the program ends here (--list, bad input), or -1 when the event loop is to run.
    int start(const QString &appDir);
    // Ends the run as a signal asks: the last reading written, everything synced.
    void stop() { finish(Success); }
    void printStats();

signals:
    // The run is over; the program exits with this code.
    void finished(int exitCode);

private slots:
    void slotDmmClosed();
    void slotMessage(QString msg);
    void slotDmmDisplay(const DmmData *data);
    void slotUSBRefreshed(int cnt);

private:
    bool pickDevice(QString *error);
    bool openSinks(QString *error);
    bool openDevice(QString *error);
    void syncSinks();
    void checkDuration();
    void tryReconnect();
    void showStatus();
    void fail(const QString &line);
    void finish(int exitCode);
    void print(const QString &line) { m_status.print(line); }

    LoggerOptions m_options;
    MeterPlugins m_plugins;
    DeviceHandle m_device = nullptr;
    QString m_deviceName;
    RunInfo m_run;
    std::vector<std::unique_ptr<ReadingSink>> m_sinks;
    ReadingStats m_stats;
    AlarmWatch m_alarms;
    StatusLine m_status;
    QTimer m_syncTimer;
    QTimer m_durationTimer;
    QTimer m_statusTimer;
    QTimer m_reconnectTimer;
    QElapsedTimer m_clock;
    QString m_lastMessage;
    QString m_lastText;  // for --skip-repeat
    QString m_shownText; // the last reading, for the status line
    QString m_shownUnit;
    qint64 m_logged = 0;
    qint64 m_loggedAtLastStatus = 0;
    qint64 m_lastStatusMs = 0;
    bool m_stopping = false; // the session closes the link itself from here on
    bool m_finished = false; // no reading is logged any more
};
