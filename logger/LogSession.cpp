// SPDX-License-Identifier: GPL-3.0-or-later
// One logging run: picks and opens the device, feeds every reading to the sinks, ends cleanly.
#include "LogSession.h"

#include "CommandCheck.h"
#include "DmmData.h"
#include "ICP2110.h"
#include "IDmm.h"
#include "IMyDmm.h"
#include "ISerialDevice.h"
#include "LabMessage.h"
#include "MqttCommandInbox.h"
#include "MqttSink.h"
#include "MqttSource.h"
#include "PostgresSink.h"
#include "Reading.h"
#include "ReadingFormat.h"
#include "SqliteSink.h"
#include "TextFileSink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <cstdio>

namespace {

// Real bridges are enumerated on the plug-in's own thread; give the first pass a moment.
constexpr int DeviceSettleMs = 300;
constexpr int ReconnectPollMs = 500;
constexpr int StatusIntervalMs = 250;
// The status line's rate is averaged over this long, so that a steady rate shows steadily.
constexpr qint64 RateWindowMs = 10000;
// Readings already on their way when the link closes are still logged, this long at most.
constexpr int CloseDrainMs = 2000;
// How long the readings may take to show that a --command took (the first one: to come at all).
constexpr int CommandWaitMs = 10000;

QString deviceList(const QList<DeviceHandle> &devices)
{
    QStringList entries;
    for (int i = 0; i < devices.size(); ++i)
        entries.append(QStringLiteral("%1: %2").arg(i + 1).arg(devices.at(i)->description));
    return entries.join(QStringLiteral("; "));
}

} // namespace

bool LogSession::textToStandardOutput(const LoggerOptions &options)
{
    // Text goes to standard output unless it was sent elsewhere or another sink was chosen.
    const bool text = options.outputGiven || (options.sqlite.isEmpty() && !options.mqttGiven &&
                                              options.postgres.isEmpty() && !options.fromMqtt);
    return text && options.output.isEmpty();
}

LogSession::LogSession(const LoggerOptions &options, bool stderrIsTerminal, bool stdoutIsTerminal,
                       QObject *parent)
    : QObject(parent), m_options(options), m_alarms(options.alarms),
      m_status(stderrIsTerminal && !options.quiet &&
               !(stdoutIsTerminal && textToStandardOutput(options)))
{
    m_announce = !options.quiet && !m_status.enabled();
    if (options.heartbeatMs > 0 && m_announce) {
        m_heartbeatTimer.setInterval(int(qMin<qint64>(options.heartbeatMs, 24 * 3600 * 1000)));
        connect(&m_heartbeatTimer, &QTimer::timeout, this, &LogSession::showHeartbeat);
    }
    m_syncTimer.setInterval(options.syncMs);
    connect(&m_syncTimer, &QTimer::timeout, this, &LogSession::syncSinks);
    m_durationTimer.setSingleShot(true);
    m_durationTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_durationTimer, &QTimer::timeout, this, &LogSession::checkDuration);
    m_statusTimer.setInterval(StatusIntervalMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &LogSession::showStatus);
    m_reconnectTimer.setInterval(ReconnectPollMs);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &LogSession::tryReconnect);
    m_commandTimer.setSingleShot(true);
    m_commandTimer.setInterval(CommandWaitMs);
    connect(&m_commandTimer, &QTimer::timeout, this, &LogSession::commandTimedOut);
}

LogSession::~LogSession()
{
    if (m_plugins.dmm) {
        m_stopping = true;
        m_plugins.dmm->close();
    }
}

void LogSession::stop()
{
    m_signalled = true;
    if (!m_starting) {
        finish(Success);
        return;
    }
    m_stopRequested = true;
    if (m_settle)
        m_settle->quit();
}

int LogSession::startStopped()
{
    // Nothing was opened yet: the run ends as a clean one that logged nothing.
    m_exitCode = Success;
    if (m_options.stats)
        printStats();
    return Success;
}

int LogSession::start(const QString &appDir)
{
    if (m_options.fromMqtt)
        return startCollecting();
    m_plugins = MeterPlugins::load(appDir);
    if (!m_plugins.complete()) {
        fail(QStringLiteral("no meter plug-in found in %1/Lib").arg(appDir));
        return Failure;
    }
    m_plugins.prepare(appDir);
    // Every reading while the commands are checked; --interval applies from the first logged.
    m_plugins.myDmm->setSampleRate(m_options.commands.isEmpty() ? m_options.intervalMs : 0);
    m_plugins.myDmm->setSkipRepeat(m_options.skipRepeat);
    m_plugins.myDmm->setInfinite(true);

    QObject *driver = m_plugins.dmm->object();
    connect(driver, SIGNAL(closed()), this, SLOT(slotDmmClosed()));
    connect(driver, SIGNAL(message(QString)), this, SLOT(slotMessage(QString)));
    connect(driver, SIGNAL(display(const DmmData *)), this, SLOT(slotDmmDisplay(const DmmData *)));
    connect(m_plugins.serialDevice->object(), SIGNAL(usbRefreshed(int)), this,
            SLOT(slotUSBRefreshed(int)));

    QEventLoop settle;
    QObject *port = m_plugins.serialDevice->object();
    connect(port, SIGNAL(usbRefreshed(int)), &settle, SLOT(quit()));
    QTimer::singleShot(DeviceSettleMs, &settle, &QEventLoop::quit);
    m_starting = true;
    if (!m_stopRequested) {
        m_settle = &settle;
        settle.exec();
        m_settle = nullptr;
    }
    if (m_stopRequested)
        return startStopped();

    if (m_options.list) {
        const QList<DeviceHandle> devices = m_plugins.cp2110->devices();
        if (devices.isEmpty()) {
            fail(QStringLiteral("no device found (--simulate offers the virtual meter)"));
            return Failure;
        }
        for (int i = 0; i < devices.size(); ++i)
            std::printf("%d\t%s\n", i + 1, devices.at(i)->description.toLocal8Bit().constData());
        std::fflush(stdout);
        return Success;
    }
    QString error;
    if (!pickDevice(&error) || !openSinks(&error) || !openDevice(&error)) {
        for (const auto &sink : m_sinks)
            sink->discard();
        fail(error);
        return Failure;
    }
    if (m_announce)
        print(QStringLiteral("logging '%1' (run %2) to %3")
                  .arg(m_deviceName, QString::fromLatin1(m_run.id), sinkNames()));
    return running();
}

int LogSession::startCollecting()
{
    // The collector's own run names no device; the sinks store each reading with its own.
    m_run =
        RunInfo::begin(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                       MeterPlugins::meterModel(), QString(), false);
    m_source = std::make_unique<MqttSource>(m_options.mqtt);
    m_source->setReporter([this](const QString &line) { print(line); });
    m_source->setPassword(m_options.mqttPassword);
    m_source->setTlsFiles(m_options.mqttCaFile, m_options.mqttCertFile, m_options.mqttKeyFile);
    m_source->setHandler([this](const RunInfo &run, qint64 seq, const Reading &reading) {
        logReading(reading, &run, seq);
    });
    // A refused login or an untrusted certificate ends the run at once, with its one line.
    connect(
        m_source.get(), &MqttSource::failed, this,
        [this] {
            print(m_source->error());
            finish(Failure);
        },
        Qt::QueuedConnection);
    QString error;
    if (!openSinks(&error) || !m_source->open()) {
        for (const auto &sink : m_sinks)
            sink->discard();
        fail(error.isEmpty() ? m_source->error() : error);
        return Failure;
    }
    if (m_announce)
        print(QStringLiteral("collecting the readings of %1 into %2")
                  .arg(m_source->address(), sinkNames()));
    return running();
}

int LogSession::running()
{
    m_starting = false;
    m_clock.start();
    m_syncTimer.start();
    m_heartbeatTimer.start();
    // A signal that came while the device was opened.
    if (m_stopRequested) {
        finish(Success);
        return m_exitCode;
    }
    if (m_options.durationMs > 0)
        checkDuration();
    if (m_status.enabled()) {
        m_statusTimer.start();
        showStatus();
    }
    return -1;
}

bool LogSession::pickDevice(QString *error)
{
    const QList<DeviceHandle> devices = m_plugins.cp2110->devices();
    if (devices.isEmpty()) {
        *error = QStringLiteral("no device found (--simulate offers the virtual meter)");
        return false;
    }
    if (m_options.device > devices.size()) {
        *error =
            QStringLiteral("no device %1: there %2 (%3)")
                .arg(m_options.device)
                .arg(devices.size() == 1 ? QStringLiteral("is 1 device")
                                         : QStringLiteral("are %1 devices").arg(devices.size()),
                     deviceList(devices));
        return false;
    }
    if (m_options.device == 0 && devices.size() > 1) {
        *error = QStringLiteral("%1 devices found; choose one with --device N (%2)")
                     .arg(devices.size())
                     .arg(deviceList(devices));
        return false;
    }
    m_device = devices.at(qMax(1, m_options.device) - 1);
    m_deviceName = m_device->description;
    // The path names the device across runs; the virtual meter has its name only. It is
    // simulated however it was offered (--simulate or DV215340_SIMULATION).
    m_run = RunInfo::begin(QCoreApplication::applicationName(),
                           QCoreApplication::applicationVersion(), MeterPlugins::meterModel(),
                           m_device->path.isEmpty() ? m_device->description : m_device->path,
                           m_device->isVirtual());
    return true;
}

bool LogSession::openSinks(QString *error)
{
    // Text goes to standard output unless it was sent elsewhere or another sink was chosen.
    const bool text =
        m_options.outputGiven || (m_options.sqlite.isEmpty() && !m_options.mqttGiven &&
                                  m_options.postgres.isEmpty() && !m_options.fromMqtt);
    if (text) {
        auto sink =
            std::make_unique<TextFileSink>(m_options.format, ReadingFormat::runMembers(m_run));
        sink->setReporter([this](const QString &line) { fail(line); });
        m_text = sink.get();
        const bool opened = sink->open(m_options.output, m_options.overwrite, m_options.rotation);
        *error = sink->error();
        m_sinks.push_back(std::move(sink));
        if (!opened)
            return false;
    }
    if (!m_options.sqlite.isEmpty()) {
        auto sink = std::make_unique<SqliteSink>();
        m_sqlite = sink.get();
        const bool opened = sink->open(m_options.sqlite, m_run, m_options.overwrite);
        *error = sink->error();
        m_sinks.push_back(std::move(sink));
        if (!opened)
            return false;
    }
    if (m_options.mqttGiven) {
        auto sink = std::make_unique<MqttSink>(m_options.mqtt, m_deviceName, m_options.mqttQos,
                                               m_options.mqttQueue);
        sink->setReporter([this](const QString &line) { print(line); });
        sink->setRun(m_run);
        // The virtual meter is the one device without a path.
        sink->setInfo(
            LabMessage::infoPayload({m_deviceName, MeterPlugins::meterModel(),
                                     m_device->path.isEmpty(), m_options.acceptCommands}));
        sink->setPassword(m_options.mqttPassword);
        sink->setTlsFiles(m_options.mqttCaFile, m_options.mqttCertFile, m_options.mqttKeyFile);
        const bool opened = sink->open();
        *error = sink->error();
        // A refused login or an untrusted certificate ends the run at once; finish() reports it.
        connect(
            sink.get(), &MqttSink::failed, this, [this] { finish(Failure); }, Qt::QueuedConnection);
        m_sinks.push_back(std::move(sink));
        if (!opened)
            return false;
    }
    if (!m_options.postgres.isEmpty()) {
        auto sink = std::make_unique<PostgresSink>(m_options.postgres, m_options.postgresQueue);
        m_postgres = sink.get();
        sink->setReporter([this](const QString &line) { print(line); });
        sink->setRun(m_run);
        const bool opened = sink->open();
        *error = sink->error();
        // A refused login or readings refused for good end the run; finish() reports it.
        connect(
            sink.get(), &PostgresSink::failed, this, [this] { finish(Failure); },
            Qt::QueuedConnection);
        m_sinks.push_back(std::move(sink));
        if (!opened)
            return false;
    }
    return !m_options.acceptCommands || openInbox(error);
}

bool LogSession::openInbox(QString *error)
{
    m_inbox = std::make_unique<MqttCommandInbox>(m_options.mqtt, m_deviceName);
    m_inbox->client().setPassword(m_options.mqttPassword);
    m_inbox->client().setTlsFiles(m_options.mqttCaFile, m_options.mqttCertFile,
                                  m_options.mqttKeyFile);
    connect(m_inbox.get(), &MqttCommandInbox::commandReceived, this, &LogSession::runRemoteCommand);
    if (m_inbox->open())
        return true;
    *error = m_inbox->error();
    return false;
}

void LogSession::runRemoteCommand(quint8 code, const QString &name)
{
    if (m_finished || !m_plugins.dmm->isOpen()) {
        m_inbox->answer(name, QStringLiteral("dropped: the meter is not connected"));
        return;
    }
    m_plugins.myDmm->sendCommand(QByteArray(1, char(code)));
    m_inbox->answer(name, QStringLiteral("sent"));
    print(QStringLiteral("command '%1' from the broker sent to the meter").arg(name));
}

bool LogSession::openDevice(QString *error)
{
    m_plugins.cp2110->selectDevice(m_device);
    m_lastMessage.clear();
    if (!m_plugins.dmm->open(m_plugins.serialDevice)) {
        *error =
            QStringLiteral("cannot open '%1'%2")
                .arg(m_deviceName,
                     m_lastMessage.isEmpty() ? QString() : QStringLiteral(": ") + m_lastMessage);
        return false;
    }
    if (!m_options.commands.isEmpty()) {
        m_commands = std::make_unique<CommandCheck>(m_options.commands, [this](quint8 code) {
            m_plugins.myDmm->sendCommand(QByteArray(1, char(code)));
        });
        m_commandTimer.start();
    }
    return true;
}

bool LogSession::commandsTook(const DmmData &data)
{
    if (!m_commands || m_commands->finished())
        return true;
    if (m_stopping)
        return false;
    const int took = m_commands->tookCount();
    if (m_commands->feed(data)) {
        m_commandTimer.stop();
        m_plugins.myDmm->setSampleRate(m_options.intervalMs);
        return true;
    }
    // Each command has the whole wait from the moment it was sent.
    if (m_commands->tookCount() != took)
        m_commandTimer.start();
    return false;
}

void LogSession::commandTimedOut()
{
    if (m_stopping || !m_commands || m_commands->finished())
        return;
    fail(m_commands->sentAny()
             ? QStringLiteral("the command '%1' did not take: no reading within %2 s showed it")
                   .arg(m_commands->awaited())
                   .arg(CommandWaitMs / 1000)
             : QStringLiteral("the command '%1' was not sent: '%2' sent no reading within %3 s")
                   .arg(m_commands->awaited(), m_deviceName)
                   .arg(CommandWaitMs / 1000));
    // Nothing was logged: the outputs are left as they were found.
    for (const auto &sink : m_sinks)
        sink->discard();
    finish(Failure);
}

void LogSession::checkDuration()
{
    const qint64 left = m_options.durationMs - m_clock.elapsed();
    if (left <= 0) {
        finish(Success);
        return;
    }
    // A timer's interval is an int: a run of weeks is timed in steps of a day.
    m_durationTimer.start(int(qMin<qint64>(left, 24 * 3600 * 1000)));
}

void LogSession::slotDmmClosed()
{
    if (m_stopping)
        return;
    syncSinks();
    if (!m_options.reconnect) {
        fail(QStringLiteral("the device '%1' is gone").arg(m_deviceName));
        finish(Failure);
        return;
    }
    print(QStringLiteral("the device '%1' is gone").arg(m_deviceName));
    print(QStringLiteral("waiting for it to come back (--reconnect)"));
    m_reconnectTimer.start();
}

void LogSession::tryReconnect()
{
    // A device that comes back gets a new record; it is known by its description.
    const QList<DeviceHandle> devices = m_plugins.cp2110->devices();
    for (DeviceHandle device : devices) {
        if (device->description != m_deviceName)
            continue;
        m_plugins.cp2110->selectDevice(device);
        if (m_plugins.dmm->open(m_plugins.serialDevice)) {
            m_reconnectTimer.stop();
            print(QStringLiteral("the device '%1' is back; logging goes on").arg(m_deviceName));
        }
        return;
    }
}

void LogSession::slotMessage(QString msg)
{
    m_lastMessage = msg;
    if (m_clock.isValid() && !m_finished)
        print(QStringLiteral("device: %1").arg(msg));
}

void LogSession::slotUSBRefreshed(int cnt)
{
    // The poll runs exactly while a vanished device is awaited.
    if (m_reconnectTimer.isActive() && cnt > 0)
        tryReconnect();
}

void LogSession::slotDmmDisplay(const DmmData *data)
{
    if (!data)
        return;
    const Reading reading = Reading::fromData(*data);
    // Readings from before the commands took are not logged.
    const bool commanded = commandsTook(*data);
    delete data;
    if (m_finished || !commanded || (m_options.count > 0 && m_logged >= m_options.count))
        return;
    if (m_options.intervalMs > 0 && m_logged > 0) {
        // Spaced by the readings' own time stamps, whatever the plug-in does; a clock set back
        // starts the spacing afresh.
        const qint64 gap = reading.msecsSinceEpoch - m_lastLoggedMs;
        if (gap >= 0 && gap < m_options.intervalMs)
            return;
    }
    if (m_options.skipRepeat) {
        if (m_logged > 0 && reading.valueText == m_lastText)
            return;
        m_lastText = reading.valueText;
    }
    logReading(reading);
    m_lastLoggedMs = reading.msecsSinceEpoch;
}

void LogSession::logReading(const Reading &reading, const RunInfo *run, qint64 seq)
{
    if (m_finished || (m_options.count > 0 && m_logged >= m_options.count))
        return;
    for (const auto &sink : m_sinks) {
        if (!(run ? sink->writeOf(*run, seq, reading) : sink->write(reading))) {
            // The reader of standard output went away: the run ends as if asked to.
            if (sink.get() == m_text && m_text->readerGone()) {
                finish(Success);
                return;
            }
            fail(sink->error());
            finish(Failure);
            return;
        }
    }
    ++m_logged;
    if (m_options.stats)
        m_stats.add(reading);
    for (const QString &line : m_alarms.check(reading))
        print(line);
    if (m_status.enabled()) {
        // Put together only when the line is drawn, a few times a second.
        m_shownText = reading.valueText;
        m_shownUnit = reading.unit;
    }
    if (m_options.count > 0 && m_logged >= m_options.count)
        finish(Success);
}

void LogSession::syncSinks()
{
    for (const auto &sink : m_sinks) {
        if (!sink->sync()) {
            fail(sink->error());
            finish(Failure);
            return;
        }
    }
}

void LogSession::showStatus()
{
    const qint64 now = m_clock.elapsed();
    m_rateSamples.append({now, m_logged});
    while (m_rateSamples.size() > 2 && now - m_rateSamples.at(1).first >= RateWindowMs)
        m_rateSamples.removeFirst();
    const qint64 span = now - m_rateSamples.first().first;
    const double rate =
        span > 0 ? double(m_logged - m_rateSamples.first().second) * 1000.0 / double(span) : 0.0;
    const QString last = QStringLiteral("%1 %2").arg(m_shownText, m_shownUnit).trimmed();
    m_status.show(StatusLine::text(m_logged, rate, last, now));
}

void LogSession::showHeartbeat()
{
    print(QStringLiteral("%1 readings so far in %2 (run %3)")
              .arg(m_logged)
              .arg(elapsedText(), QString::fromLatin1(m_run.id)));
}

QString LogSession::elapsedText() const
{
    const qint64 seconds = m_clock.isValid() ? m_clock.elapsed() / 1000 : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString LogSession::sinkName(const ReadingSink *sink) const
{
    if (sink == m_text)
        return m_text->files().join(QStringLiteral(", "));
    if (sink == m_sqlite)
        return m_options.sqlite;
    if (sink == m_postgres)
        return QStringLiteral("PostgreSQL %1").arg(m_postgres->serverName());
    const MqttUrl &url = m_options.mqtt;
    const QString host =
        url.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(url.host) : url.host;
    return QStringLiteral("%1://%2:%3/%4")
        .arg(url.tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), host)
        .arg(url.port)
        .arg(url.prefix);
}

QString LogSession::sinkNames() const
{
    QStringList names;
    for (const auto &sink : m_sinks)
        names << sinkName(sink.get());
    return names.join(QStringLiteral(", "));
}

QString LogSession::loggedText() const
{
    // What each sink holds: a sink that failed, or a broker that never took them, holds fewer.
    bool same = true;
    for (const auto &sink : m_sinks)
        same = same && sink->committed() == m_logged;
    if (same)
        return QStringLiteral("logged %1 readings in %2 to %3 (run %4)")
            .arg(m_logged)
            .arg(elapsedText(), sinkNames(), QString::fromLatin1(m_run.id));
    QStringList counts;
    for (const auto &sink : m_sinks)
        counts << QStringLiteral("%1%2 to %3")
                      .arg(sink->committed())
                      .arg(counts.isEmpty() ? QStringLiteral(" readings") : QString(),
                           sinkName(sink.get()));
    return QStringLiteral("logged in %1 (run %2): %3")
        .arg(elapsedText(), QString::fromLatin1(m_run.id), counts.join(QStringLiteral(", ")));
}

void LogSession::printStats()
{
    m_status.clear();
    std::fputs(m_stats.table().toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void LogSession::fail(const QString &line)
{
    print(QStringLiteral("%1: %2").arg(QCoreApplication::applicationName(), line));
}

void LogSession::finish(int exitCode)
{
    if (m_stopping)
        return;
    m_stopping = true;
    m_syncTimer.stop();
    m_durationTimer.stop();
    m_statusTimer.stop();
    m_reconnectTimer.stop();
    m_heartbeatTimer.stop();
    m_commandTimer.stop();
    // Readings queued before the link closed still count; "closed()" comes after them.
    if (m_plugins.dmm && m_plugins.dmm->isOpen() && exitCode == Success) {
        QEventLoop drain;
        connect(m_plugins.dmm->object(), SIGNAL(closed()), &drain, SLOT(quit()));
        QTimer::singleShot(CloseDrainMs, &drain, &QEventLoop::quit);
        m_plugins.dmm->close();
        drain.exec();
    } else if (m_plugins.dmm) {
        m_plugins.dmm->close();
    }
    // What the broker handed over before the end is still stored.
    if (m_source)
        m_source->stop();
    m_finished = true;
    // Readings the plug-in sent before it closed are the receiver's to free, also when the run
    // ends without waiting for them.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_status.clear();
    int code = exitCode;
    if (m_sqlite && exitCode == Success)
        m_sqlite->setEndedCleanly();
    if (m_postgres && exitCode == Success && !m_source)
        m_postgres->setEndedCleanly();
    for (const auto &sink : m_sinks) {
        if (!sink->finish()) {
            fail(sink->error());
            code = Failure;
        }
    }
    if (m_options.stats)
        printStats();
    // A run that a signal ended did what was asked of it, whatever the readings were.
    if (code == Success && m_alarms.fired() && !m_signalled)
        code = AlarmFired;
    if (m_announce)
        print(loggedText());
    m_exitCode = code;
    emit finished(code);
}
