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
#include <QPair>
#include <QTimer>
#include <QVector>
#include <memory>
#include <vector>

class CommandCheck;
class DmmData;
struct Reading;
class MqttCommandInbox;
class MqttSource;
class PostgresSink;
class QEventLoop;
class ReadingSink;
class SqliteSink;
class TextFileSink;

class LogSession : public QObject
{
    Q_OBJECT

public:
    // Exit codes of the program.
    enum ExitCode { Success = 0, Failure = 2, AlarmFired = 3 };

    // The status line is drawn when standard error is a terminal and the readings do not go to
    // a terminal on standard output; otherwise, unless quiet, a line tells when the run starts
    // and ends.
    LogSession(const LoggerOptions &options, bool stderrIsTerminal, bool stdoutIsTerminal,
               QObject *parent = nullptr);
    ~LogSession() override;

    // Loads the plug-ins from appDir/Lib and sets the run going. Returns the exit code when
    // the program ends here (--list, bad input, a stop while starting), or -1 when the event
    // loop is to run.
    int start(const QString &appDir);
    // Ends the run as a signal asks: the last reading written, everything synced. While the
    // run is starting, it ends as soon as start() can return. The exit code is 0 unless
    // readings were lost (2); an alarm that fired does not make it 3.
    void stop();
    void printStats();
    // The exit code once the run has finished, -1 before.
    int exitCode() const { return m_exitCode; }
    // Whether text goes to standard output with these options.
    static bool textToStandardOutput(const LoggerOptions &options);

signals:
    // The run is over; the program exits with this code.
    void finished(int exitCode);

private slots:
    void slotDmmClosed();
    void slotMessage(QString msg);
    void slotDmmDisplay(const DmmData *data);
    void slotUSBRefreshed(int cnt);

private:
    int startStopped();
    // --from-mqtt: the readings of the broker's meters instead of a device's.
    int startCollecting();
    // The run's timers and lines once its source and sinks are open; as start().
    int running();
    // To every sink; run is the reading's own run when it comes from a broker, with its number.
    void logReading(const Reading &reading, const RunInfo *run = nullptr, qint64 seq = 0);
    bool pickDevice(QString *error);
    bool openSinks(QString *error);
    bool openDevice(QString *error);
    bool openInbox(QString *error);
    void runRemoteCommand(quint8 code, const QString &name);
    void syncSinks();
    bool commandsTook(const DmmData &data);
    void commandTimedOut();
    void checkDuration();
    void tryReconnect();
    void showStatus();
    void showHeartbeat();
    QString sinkNames() const;
    QString sinkName(const ReadingSink *sink) const;
    QString loggedText() const;
    QString elapsedText() const;
    void fail(const QString &line);
    void finish(int exitCode);
    void print(const QString &line) { m_status.print(line); }

    LoggerOptions m_options;
    MeterPlugins m_plugins;
    DeviceHandle m_device = nullptr;
    QString m_deviceName;
    RunInfo m_run;
    TextFileSink *m_text = nullptr;
    SqliteSink *m_sqlite = nullptr;
    PostgresSink *m_postgres = nullptr;
    std::unique_ptr<MqttSource> m_source;
    QEventLoop *m_settle = nullptr; // while start() waits for the devices
    bool m_starting = false;
    bool m_stopRequested = false;
    bool m_announce = false; // lines at the start and end of the run
    int m_exitCode = -1;
    qint64 m_lastLoggedMs = 0; // --interval: the time stamp of the last logged reading
    // The status line's rate is taken over the last few seconds: (elapsed ms, readings).
    QVector<QPair<qint64, qint64>> m_rateSamples;
    std::vector<std::unique_ptr<ReadingSink>> m_sinks;
    // After the sinks: it goes first, while the broker library is still set up.
    std::unique_ptr<MqttCommandInbox> m_inbox;
    ReadingStats m_stats;
    AlarmWatch m_alarms;
    StatusLine m_status;
    QTimer m_syncTimer;
    QTimer m_durationTimer;
    QTimer m_statusTimer;
    QTimer m_reconnectTimer;
    QTimer m_heartbeatTimer;
    QTimer m_commandTimer;
    std::unique_ptr<CommandCheck> m_commands; // --command, until the readings show them
    QElapsedTimer m_clock;
    QString m_lastMessage;
    QString m_lastText;  // for --skip-repeat
    QString m_shownText; // the last reading, for the status line
    QString m_shownUnit;
    qint64 m_logged = 0;
    bool m_stopping = false;  // the session closes the link itself from here on
    bool m_signalled = false; // ended by SIGINT or SIGTERM
    bool m_finished = false;  // no reading is logged any more
};
