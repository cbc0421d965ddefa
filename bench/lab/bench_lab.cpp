// SPDX-License-Identifier: GPL-3.0-or-later
// A lab on one machine: simulated meters publish through a private mosquitto broker, the real
// dv215340-log --from-mqtt stores them in a private PostgreSQL cluster (durable commits), and
// the figures say how many arrive a second, whether any were lost or stored twice, and how
// late they became visible. Then the PostgreSQL sink alone, fed as fast as it takes readings.
//
// The meters are MqttSink objects of this process, publishing exactly what the logger
// publishes, each reading stamped with the time it was handed over; a reading's lag is the
// time from there until a query sees it in the database (polled every PollMs, so the lag is
// at most PollMs too high). lab_readings_per_s is the readings stored, once each, per second
// of publishing: the meters' rate when the lab keeps up with them, less when it loses some.
#include "LoggerApp.h"
#include "MqttBroker.h"
#include "MqttSink.h"
#include "PostgresServer.h"
#include "PostgresSink.h"
#include "Reading.h"
#include "RunInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Meters = 50;
constexpr int ReadingsPerSecond = 100;
constexpr int RunSeconds = 60;
constexpr int PollMs = 50;
constexpr int SinkReadings = 1000000;

Reading benchReading(qint64 index)
{
    Reading reading;
    reading.msecsSinceEpoch = QDateTime::currentMSecsSinceEpoch();
    reading.function = QStringLiteral("DC V");
    reading.range = QStringLiteral("6V");
    reading.unit = QStringLiteral("V");
    reading.baseUnit = QStringLiteral("V");
    reading.coupling = QStringLiteral("DC");
    reading.value = 5.0 + double(index % 37) * 0.001;
    reading.valueText = QString::number(reading.value, 'f', 3);
    return reading;
}

void fail(const QString &what)
{
    std::fprintf(stderr, "bench_lab: %s\n", qPrintable(what));
}

struct Meter
{
    RunInfo run;
    std::unique_ptr<MqttSink> sink;
    std::vector<qint64> sentAt; // by seq - 1, steady milliseconds
    qint64 seenSeq = 0;
};

bool runLab(PostgresServer *server)
{
    MqttBroker broker;
    if (!broker.start()) {
        fail(broker.error());
        return false;
    }
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QProcess collector;
    app.start(&collector, {"--from-mqtt", broker.url("lab") + "/#", "--postgres",
                           server->url({}, QStringLiteral("lab")), "--quiet"});
    if (!collector.waitForStarted()) {
        fail(QStringLiteral("the collector did not start"));
        return false;
    }
    // The collector's session exists before the first reading.
    QThread::msleep(1000);

    std::vector<Meter> meters(Meters);
    QHash<QByteArray, Meter *> byRun;
    for (int i = 0; i < Meters; ++i) {
        Meter &meter = meters[size_t(i)];
        const QString device = QStringLiteral("bench-%1 (simulation)").arg(i + 1);
        meter.run = RunInfo::begin(QStringLiteral("dv215340-log"), QStringLiteral("bench"),
                                   QStringLiteral("DV215340"), device, true);
        MqttUrl url;
        url.host = QStringLiteral("127.0.0.1");
        url.port = broker.port();
        url.prefix = QStringLiteral("lab");
        meter.sink = std::make_unique<MqttSink>(url, device, 1, 1000000);
        meter.sink->setRun(meter.run);
        if (!meter.sink->open()) {
            fail(meter.sink->error());
            return false;
        }
        meter.sentAt.reserve(size_t(ReadingsPerSecond * RunSeconds));
        byRun.insert(meter.run.id, &meter);
    }

    QElapsedTimer clock;
    clock.start();
    const qint64 total = qint64(Meters) * ReadingsPerSecond * RunSeconds;
    qint64 sent = 0;
    std::vector<qint64> lags;
    lags.reserve(size_t(total));
    qint64 lastSeenAt = 0;
    qint64 seen = 0;
    qint64 lastPoll = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        // Each meter's readings due by now, at its steady rate.
        const qint64 due = qMin<qint64>(now, RunSeconds * 1000) * ReadingsPerSecond / 1000;
        for (Meter &meter : meters) {
            while (qint64(meter.sentAt.size()) < due) {
                meter.sentAt.push_back(clock.elapsed());
                meter.sink->write(benchReading(qint64(meter.sentAt.size())));
                ++sent;
            }
        }
        if (now - lastPoll < PollMs)
            return;
        lastPoll = now;
        const QList<QStringList> rows =
            server->query(QStringLiteral("SELECT run_id, (SELECT max(seq) FROM readings "
                                         "WHERE readings.run_id = runs.run_id) FROM runs"));
        const qint64 polledAt = clock.elapsed();
        for (const QStringList &row : rows) {
            Meter *meter = byRun.value(row.value(0).toLatin1());
            const qint64 newest = row.value(1).toLongLong();
            if (!meter)
                continue;
            for (; meter->seenSeq < newest; ++meter->seenSeq) {
                lags.push_back(polledAt - meter->sentAt[size_t(meter->seenSeq)]);
                ++seen;
                lastSeenAt = polledAt;
            }
        }
        if (seen >= total || now > (RunSeconds + 60) * 1000)
            QCoreApplication::quit();
    });
    tick.start(2);
    QCoreApplication::exec();
    for (Meter &meter : meters)
        meter.sink->finish();
    collector.terminate();
    collector.waitForFinished(60000);

    const QList<QStringList> counts = server->query(
        QStringLiteral("SELECT count(*), count(DISTINCT (run_id, seq)) FROM readings"));
    const qint64 rows = counts.value(0).value(0).toLongLong();
    const qint64 distinct = counts.value(0).value(1).toLongLong();
    std::sort(lags.begin(), lags.end());
    const qint64 p99 = lags.empty() ? -1 : lags[size_t(double(lags.size() - 1) * 0.99)];
    std::printf("lab_meters: %d\n", Meters);
    std::printf("lab_readings_per_s: %.0f\n", double(distinct) / double(RunSeconds));
    std::printf("lab_all_stored_after_ms: %lld\n", lastSeenAt);
    std::printf("lab_lost: %lld\n", total - distinct);
    std::printf("lab_duplicated: %lld\n", rows - distinct);
    std::printf("lab_lag_ms_p99: %lld\n", p99);
    std::printf("lab_lag_ms_max: %lld\n", lags.empty() ? -1 : lags.back());
    std::fflush(stdout);
    if (sent != total)
        fail(QStringLiteral("%1 readings published of %2").arg(sent).arg(total));
    const QByteArray err = collector.readAllStandardError();
    if (!err.isEmpty())
        fail(QStringLiteral("the collector said: %1").arg(QString::fromLocal8Bit(err)));
    return true;
}

bool runSink(PostgresServer *server)
{
    if (!server->createDatabase(QStringLiteral("alone"))) {
        fail(server->error());
        return false;
    }
    PostgresSink sink(server->url({}, QStringLiteral("alone")), SinkReadings);
    sink.setReporter([](const QString &line) { fail(line); });
    sink.setRun(RunInfo::begin(QStringLiteral("dv215340-log"), QStringLiteral("bench"),
                               QStringLiteral("DV215340"), QStringLiteral("bench"), true));
    if (!sink.open()) {
        fail(sink.error());
        return false;
    }
    std::vector<Reading> readings;
    for (int i = 0; i < 1000; ++i)
        readings.push_back(benchReading(i));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < SinkReadings; ++i) {
        Reading &reading = readings[size_t(i % 1000)];
        reading.msecsSinceEpoch += 1;
        sink.write(reading);
    }
    if (!sink.finish()) {
        fail(sink.error());
        return false;
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const QList<QStringList> counted =
        server->query(QStringLiteral("SELECT count(*) FROM readings"), QStringLiteral("alone"));
    if (counted.value(0).value(0).toLongLong() != SinkReadings)
        fail(QStringLiteral("%1 rows stored of %2")
                 .arg(counted.value(0).value(0))
                 .arg(SinkReadings));
    std::printf("postgres_readings_per_s: %.0f\n", double(SinkReadings) / seconds);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString missing = PostgresServer::unavailable();
    if (!missing.isEmpty()) {
        fail(missing);
        return 1;
    }
    PostgresServer::Options options;
    options.durable = true;
    PostgresServer server(options);
    if (!server.start()) {
        fail(server.error());
        return 1;
    }
    const bool lab = runLab(&server);
    const bool alone = runSink(&server);
    return lab && alone ? 0 : 1;
}
