// SPDX-License-Identifier: GPL-3.0-or-later
// Readings per second into the logger's CSV, SQLite and MQTT sinks, and its memory over 1M
// readings; and readings per second through the whole program.
//
// The sinks are fed generated readings directly: the unpaced virtual meter delivers fewer
// readings a second than the sinks take, so through it the meter would be measured instead.
// The end-to-end figure is the real plug-in's fast simulation through the real dv215340-log
// into CSV, timed from start to exit as a user runs it.
#include "AlarmWatch.h"
#include "LoggerApp.h"
#include "MqttBroker.h"
#include "MqttSink.h"
#include "Reading.h"
#include "ReadingStats.h"
#include "RunInfo.h"
#include "SqliteSink.h"
#include "TextFileSink.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>
#include <cstdio>
#include <unistd.h>

namespace {

// A cycle of distinct readings; the time stamp advances by a millisecond per reading.
class ReadingSource
{
public:
    ReadingSource() : m_start(QDateTime::currentMSecsSinceEpoch())
    {
        for (int i = 0; i < 1000; ++i) {
            Reading reading;
            reading.function = QStringLiteral("DC V");
            reading.range = QStringLiteral("6V");
            reading.unit = QStringLiteral("V");
            reading.coupling = QStringLiteral("DC");
            reading.value = 5.0 + (i % 37) * 0.001;
            reading.valueText = QString::number(reading.value, 'f', 3);
            reading.bottomFlagAlt = i % 2 ? QStringLiteral("APO") : QString();
            m_readings.append(reading);
        }
    }

    const Reading &next()
    {
        Reading &reading = m_readings[int(m_index % m_readings.size())];
        reading.msecsSinceEpoch = m_start + m_index++;
        return reading;
    }

private:
    QVector<Reading> m_readings;
    qint64 m_start;
    qint64 m_index = 0;
};

// Writes count readings with a sync every second, as the program does; readings per second.
double feed(ReadingSink *sink, qint64 count, bool serviceEvents)
{
    ReadingSource source;
    QElapsedTimer clock;
    clock.start();
    qint64 lastSync = 0;
    for (qint64 i = 0; i < count; ++i) {
        if (!sink->write(source.next())) {
            std::fprintf(stderr, "%s\n", qPrintable(sink->error()));
            return 0.0;
        }
        if (serviceEvents && i % 256 == 0)
            QCoreApplication::processEvents();
        if (clock.elapsed() - lastSync >= 1000) {
            sink->sync();
            lastSync = clock.elapsed();
        }
    }
    if (!sink->finish()) {
        std::fprintf(stderr, "%s\n", qPrintable(sink->error()));
        return 0.0;
    }
    return double(count) * 1000.0 / double(qMax<qint64>(1, clock.elapsed()));
}

RunInfo benchRun()
{
    return RunInfo::begin(QStringLiteral("bench_logger"), QStringLiteral("0"),
                          QStringLiteral("DV215340"), QStringLiteral("bench"), true);
}

double endToEnd(qint64 count)
{
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    if (!app.isValid())
        return 0.0;
    app.environment().insert(QStringLiteral("DV215340_SIMULATION"), QStringLiteral("fast"));
    QElapsedTimer clock;
    clock.start();
    const LoggerApp::Result result =
        app.run({QStringLiteral("--simulate"), QStringLiteral("--count"), QString::number(count),
                 QStringLiteral("-o"), QStringLiteral("bench.csv"), QStringLiteral("--quiet")},
                600000);
    const qint64 elapsed = clock.elapsed();
    if (result.exitCode != 0) {
        std::fprintf(stderr, "%s\n", result.err.constData());
        return 0.0;
    }
    return double(count) * 1000.0 / double(qMax<qint64>(1, elapsed));
}

qint64 residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * ::sysconf(_SC_PAGESIZE) / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    {
        TextFileSink csv(TextFileSink::Csv);
        if (!csv.open(dir.filePath(QStringLiteral("bench.csv"))))
            return 1;
        std::printf("logger_csv_per_s: %.0f\n", feed(&csv, 500000, false));
    }
    {
        SqliteSink sqlite;
        if (!sqlite.open(dir.filePath(QStringLiteral("bench.db")), benchRun()))
            return 1;
        std::printf("logger_sqlite_per_s: %.0f\n", feed(&sqlite, 500000, false));
    }
    {
        MqttBroker broker;
        if (!broker.start()) {
            std::fprintf(stderr, "%s\n", qPrintable(broker.error()));
            return 1;
        }
        MqttUrl url;
        url.host = QStringLiteral("127.0.0.1");
        url.port = broker.port();
        url.prefix = QStringLiteral("bench");
        const qint64 count = 200000;
        MqttSink mqtt(url, QStringLiteral("Virtual meter (simulation)"), 1, int(count));
        // Messages as the program sends them: numbered and naming their run.
        mqtt.setRun(RunInfo::begin(QStringLiteral("bench_logger"), QString(), QString(),
                                   QStringLiteral("Virtual meter (simulation)"), true));
        if (!mqtt.open())
            return 1;
        // Timed once connected, so the connection set-up is left out.
        QElapsedTimer waited;
        waited.start();
        while (!mqtt.isConnected() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::printf("logger_mqtt_per_s: %.0f\n", feed(&mqtt, count, true));
    }
    {
        // Everything a reading passes through in the program, but the plug-in.
        TextFileSink csv(TextFileSink::Csv);
        SqliteSink sqlite;
        if (!csv.open(dir.filePath(QStringLiteral("rss.csv"))) ||
            !sqlite.open(dir.filePath(QStringLiteral("rss.db")), benchRun()))
            return 1;
        Alarm above;
        above.threshold = 5.02;
        Alarm below;
        below.direction = Alarm::Below;
        below.threshold = 5.01;
        AlarmWatch alarms({above, below});
        ReadingStats stats;
        ReadingSource source;
        qint64 at10k = 0;
        qint64 alarmLines = 0;
        for (qint64 i = 1; i <= 1000000; ++i) {
            const Reading &reading = source.next();
            if (!csv.write(reading) || !sqlite.write(reading))
                return 1;
            stats.add(reading);
            alarmLines += alarms.check(reading).size();
            if (i % 50000 == 0) {
                csv.sync();
                sqlite.sync();
            }
            if (i == 10000)
                at10k = residentKb();
        }
        std::printf("logger_rss_growth_kb_1m: %lld\n", residentKb() - at10k);
        csv.finish();
        sqlite.finish();
        Q_UNUSED(alarmLines)
    }
    std::printf("logger_end_to_end_per_s: %.0f\n", endToEnd(1000000));
    return 0;
}
