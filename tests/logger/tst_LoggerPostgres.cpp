// SPDX-License-Identifier: GPL-3.0-or-later
// dv215340-log into a private PostgreSQL cluster, directly and as the collector of a private
// mosquitto broker: the same rows as SQLite, each reading once through restarts of both, and
// a refused login or certificate as one line.
#include "LoggerApp.h"
#include "MqttBroker.h"
#include "PostgresServer.h"
#include "PostgresSink.h"
#include "Reading.h"
#include "RunInfo.h"

#include <QProcess>
#include <QtTest>
#include <cmath>
#include <csignal>

namespace {

const char *const readingColumns =
    "time, time_ms, function, range, value, base_unit, text, unit, hold, relative, "
    "manual_range, low_battery, overload, coupling, bottom, bottom_alt, run_id";
const char *const runColumns =
    "run_id, program, version, model, device, simulated, started, started_ms, ended_cleanly";

QList<QByteArray> errorLines(const QByteArray &err)
{
    QList<QByteArray> lines = err.trimmed().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

int linesContaining(const QByteArray &err, const QByteArray &text, const QByteArray &also)
{
    int found = 0;
    for (const QByteArray &line : errorLines(err))
        found += line.contains(text) && line.contains(also) ? 1 : 0;
    return found;
}

// Empty when every outage of the database was told once as it began and once as it ended, and
// there was one at least (a restart between two commits may go unnoticed).
QString outagesTold(const QByteArray &err)
{
    const int lost = linesContaining(err, "PostgreSQL", " lost");
    const int back = linesContaining(err, "PostgreSQL", "reached again");
    if (lost < 1 || lost > 3 || back != lost || errorLines(err).size() > 2 + 4 * 3 + 1)
        return QString::fromUtf8(err);
    return {};
}

// Numbered readings, value = number, one every pauseMs.
QStringList numberedScript(int count, int pauseMs)
{
    QStringList script = {"{\"devices\": [\"Bench meter\"]}"};
    for (int i = 1; i <= count; ++i) {
        script << QStringLiteral("{\"reading\": {\"value\": %1, \"text\": \"%1\"}}").arg(i);
        if (pauseMs > 0)
            script << QStringLiteral("{\"pause\": %1}").arg(pauseMs);
    }
    return script;
}

// Empty when the database holds readings 1..count of exactly one run, once each, each with its
// own number as its value.
QString storedOnce(PostgresServer *server, const QString &database, int count)
{
    const QList<QStringList> rows = server->query(
        QStringLiteral("SELECT count(*), count(DISTINCT seq), min(seq), max(seq), "
                       "count(DISTINCT run_id), sum(CASE WHEN value = seq THEN 1 ELSE 0 END) "
                       "FROM readings"),
        database);
    if (rows.isEmpty())
        return server->error();
    const QStringList expected = {
        QString::number(count), QString::number(count), "1", QString::number(count), "1",
        QString::number(count)};
    if (rows.first() != expected)
        return QStringLiteral("rows, distinct, min, max, runs, value = seq: %1 (expected %2)")
            .arg(rows.first().join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
    return {};
}

} // namespace

class tst_LoggerPostgres : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameRowsAsSqlite();
    void repeatsStoredOnce();
    void refused_data();
    void refused();
    void everyReadingOnceThroughRestarts();
};

void tst_LoggerPostgres::initTestCase()
{
    const QString missing = PostgresServer::unavailable();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
}

void tst_LoggerPostgres::sameRowsAsSqlite()
{
    PostgresServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    // Texts that COPY must escape, a reading without a number, every flag.
    app.setScript({
        "{\"devices\": [\"Bench\\tmeter \\\\ 3\"]}",
        "{\"reading\": {\"value\": 1.5, \"text\": \"1.500\", \"hold\": true, \"relative\": "
        "true}}",
        "{\"reading\": {\"value\": \"nan\", \"text\": \"OL\", \"overload\": true, \"bottom\": "
        "\"tab\\there\\nnew line\\\\back\", \"unit\": \"MΩ\", \"function\": \"Ω\"}}",
        "{\"reading\": {\"value\": 0.000123, \"text\": \"0.123\", \"unit\": \"mA\", "
        "\"manual_range\": true, \"low_battery\": true, \"coupling\": \"AC\", \"bottom_alt\": "
        "\"中文 \\\"quoted\\\"\"}}",
    });
    const LoggerApp::Result result =
        app.run({"--count", "3", "--quiet", "--sqlite", "out.db", "--postgres", server.url()});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QVERIFY2(result.err.isEmpty(), result.err.constData());

    // The same columns, and the readings' number in their run beside them.
    QStringList sqliteColumns;
    for (const QStringList &row :
         query(app.path("out.db"), "SELECT name FROM pragma_table_info('readings')"))
        sqliteColumns << row.first();
    sqliteColumns << QStringLiteral("seq");
    QStringList postgresColumns;
    for (const QStringList &row :
         server.query("SELECT column_name FROM information_schema.columns WHERE table_name = "
                      "'readings' ORDER BY ordinal_position"))
        postgresColumns << row.first();
    QCOMPARE(postgresColumns, sqliteColumns);

    const QList<QStringList> expected = query(
        app.path("out.db"), QByteArray("SELECT ") + readingColumns + " FROM readings ORDER BY id");
    QCOMPARE(expected.size(), 3);
    const QList<QStringList> stored = server.query(
        QStringLiteral("SELECT %1, seq FROM readings ORDER BY seq").arg(readingColumns));
    QCOMPARE(stored.size(), 3);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(stored.at(row).last(), QString::number(row + 1));
        for (int column = 0; column < expected.at(row).size(); ++column) {
            const QString want = expected.at(row).at(column);
            const QString got = stored.at(row).at(column);
            // SQLite writes a double with 15 digits, PostgreSQL with as many as it needs.
            if (column == 4 && want != QLatin1String("NULL"))
                QCOMPARE(got.toDouble(), want.toDouble());
            else
                QVERIFY2(got == want, qPrintable(QStringLiteral("row %1 column %2: '%3', SQLite "
                                                                "'%4'")
                                                     .arg(row)
                                                     .arg(column)
                                                     .arg(got, want)));
        }
    }
    QCOMPARE(server.query(QStringLiteral("SELECT %1 FROM runs").arg(runColumns)),
             query(app.path("out.db"), QByteArray("SELECT ") + runColumns + " FROM runs"));
}

void tst_LoggerPostgres::repeatsStoredOnce()
{
    // A collector started again gets from the broker's session some readings it stored before
    // its end; batches that hold them, whole or in part, store only the new ones.
    PostgresServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    const RunInfo run = RunInfo::begin("dv215340-log", "1.0", "DV215340", "bench-1", false);
    auto store = [&](int first, int last) {
        PostgresSink sink(server.url(), 1000);
        QVERIFY2(sink.open(), qPrintable(sink.error()));
        for (int seq = first; seq <= last; ++seq) {
            Reading reading;
            reading.msecsSinceEpoch = 1797000000000 + seq;
            reading.function = QStringLiteral("DC V");
            reading.value = seq;
            reading.valueText = QString::number(seq);
            QVERIFY(sink.writeOf(run, seq, reading));
        }
        QVERIFY2(sink.finish(), qPrintable(sink.error()));
    };
    store(1, 10);
    store(5, 15);
    store(1, 15);
    QVERIFY2(storedOnce(&server, QStringLiteral("lab"), 15).isEmpty(),
             qPrintable(storedOnce(&server, QStringLiteral("lab"), 15)));
    QCOMPARE(server.query("SELECT count(*) FROM runs"), QList<QStringList>{{"1"}});
}

void tst_LoggerPostgres::refused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("wrong password") << "password" << QByteArray("password authentication failed");
    QTest::newRow("no password") << "none" << QByteArray("no password supplied");
    QTest::newRow("untrusted certificate") << "certificate" << QByteArray("certificate");
    QTest::newRow("password in the address") << "address" << QByteArray("process list");
    // Found at start-up as well as by a collector, whose readings come from elsewhere.
    QTest::newRow("collector, wrong password") << "collector" << QByteArray("password");
}

void tst_LoggerPostgres::refused()
{
    QFETCH(QString, what);
    QFETCH(QByteArray, reason);
    PostgresServer::Options options;
    options.password = QStringLiteral("right-password");
    options.tls = true;
    PostgresServer server(options);
    QVERIFY2(server.start(), qPrintable(server.error()));
    MqttBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.error()));

    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "1");
    // Nothing of the user's own: no password file, no TLS defaults.
    app.environment().insert("PGPASSFILE", app.path("pgpass"));
    app.environment().remove("PGPASSWORD");
    QString url = server.url(server.file("ca.pem"));
    if (what == QLatin1String("password") || what == QLatin1String("collector"))
        app.environment().insert("PGPASSWORD", "wrong-password");
    else if (what == QLatin1String("certificate"))
        url = server.url(server.file("other-ca.pem"));
    else if (what == QLatin1String("address"))
        url.replace(QLatin1String("lab@"), QLatin1String("lab:right-password@"));
    if (what == QLatin1String("certificate")) {
        QFile pgpass(app.path("pgpass"));
        QVERIFY(pgpass.open(QIODevice::WriteOnly));
        pgpass.write("127.0.0.1:*:*:lab:right-password\n");
        pgpass.close();
        QVERIFY(pgpass.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    const QStringList arguments =
        what == QLatin1String("collector")
            ? QStringList{"--from-mqtt", broker.url("lab") + "/#", "--postgres", url}
            : QStringList{"-o", "out.csv", "--postgres", url};
    const LoggerApp::Result result = app.run(arguments + QStringList{"--quiet"}, 60000);
    QVERIFY2(result.finished, "the run went on after the refusal");
    QVERIFY2(result.exitCode == 2, result.err.constData());
    QVERIFY2(errorLines(result.err).size() == 1, result.err.constData());
    QVERIFY2(result.err.contains(reason), result.err.constData());
    // A password never shows in what the program prints.
    QVERIFY2(!result.err.contains("right-password"), result.err.constData());
}

void tst_LoggerPostgres::everyReadingOnceThroughRestarts()
{
    PostgresServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    QVERIFY2(server.createDatabase(QStringLiteral("collected")), qPrintable(server.error()));
    MqttBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.error()));

    // The collector first, so that the broker keeps its session from the first reading on.
    LoggerApp collectorApp(QStringLiteral(SCRIPTED_METER));
    QVERIFY(collectorApp.isValid());
    QProcess collector;
    collectorApp.start(&collector,
                       {"--from-mqtt", broker.url("lab") + "/#", "--postgres",
                        server.url({}, QStringLiteral("collected")), "--sqlite", "collected.db"});
    QVERIFY(collector.waitForStarted());

    const int count = 6000;
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    app.setScript(numberedScript(count, 4));
    // The collector's session is made before the first reading is published.
    QTest::qWait(1000);
    QProcess logger;
    app.start(&logger, {"--count", QString::number(count), "-o", "out.csv", "--mqtt",
                        broker.url("lab"), "--postgres", server.url()});
    QVERIFY(logger.waitForStarted());

    // Three outages of each, while readings come.
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(waitForLines(app.path("out.csv"), 1 + round * count / 5, 120000));
        broker.stop();
        QTest::qWait(1000);
        QVERIFY2(broker.start(), qPrintable(broker.error()));
        QTest::qWait(500);
        server.stop(true);
        QTest::qWait(1000);
        QVERIFY2(server.start(), qPrintable(server.error()));
    }
    QVERIFY(logger.waitForFinished(180000));
    const QByteArray loggerErr = logger.readAllStandardError();
    QVERIFY2(logger.exitStatus() == QProcess::NormalExit && logger.exitCode() == 0,
             loggerErr.constData());
    QCOMPARE(fileLines(app.path("out.csv")).size(), count + 1);
    QVERIFY2(storedOnce(&server, QStringLiteral("lab"), count).isEmpty(),
             qPrintable(storedOnce(&server, QStringLiteral("lab"), count)));
    QCOMPARE(server.query("SELECT ended_cleanly FROM runs"), QList<QStringList>{{"1"}});
    // Each outage is told as it begins and as it ends, not at every retry.
    QVERIFY2(outagesTold(loggerErr).isEmpty(), loggerErr.constData());
    QVERIFY2(!loggerErr.contains("dropped"), loggerErr.constData());

    // The collector has them all once, and ends cleanly when asked to.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<QStringList> rows =
                server.query("SELECT count(*) FROM readings", QStringLiteral("collected"));
            return !rows.isEmpty() && rows.first().first() == QString::number(count);
        },
        120000));
    collector.terminate();
    QVERIFY(collector.waitForFinished(60000));
    const QByteArray collectorErr = collector.readAllStandardError();
    QVERIFY2(collector.exitStatus() == QProcess::NormalExit && collector.exitCode() == 0,
             collectorErr.constData());
    const QString problem = storedOnce(&server, QStringLiteral("collected"), count);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + "\n" + collectorErr));
    QVERIFY2(!collectorErr.contains("missing"), collectorErr.constData());
    QVERIFY2(outagesTold(collectorErr).isEmpty(), collectorErr.constData());
    // SQLite takes the same readings, each naming its run.
    QCOMPARE(
        query(collectorApp.path("collected.db"),
              "SELECT count(*), count(DISTINCT run_id), min(value), max(value) FROM readings"),
        (QList<QStringList>{{QString::number(count), "1", "1.0", QString::number(count) + ".0"}}));
    QCOMPARE(query(collectorApp.path("collected.db"), "SELECT run_id, device FROM runs"),
             server.query("SELECT run_id, device FROM runs"));
    // The run as the broker's messages name it.
    const QString identity = QStringLiteral("SELECT run_id, model, device FROM runs");
    QCOMPARE(server.query(identity, QStringLiteral("collected")), server.query(identity));
}

QTEST_GUILESS_MAIN(tst_LoggerPostgres)
#include "tst_LoggerPostgres.moc"
