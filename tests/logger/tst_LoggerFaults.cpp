// SPDX-License-Identifier: GPL-3.0-or-later
// dv215340-log where unattended runs go wrong: a file cut by a crash, commands the meter has not
// taken yet, FIFOs and pipes, a changed time zone, a full disk, a broker away at the end.
#include "FullFileSystem.h"
#include "LoggerApp.h"
#include "MqttBroker.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray csvHeader =
    "time,function,range,value,base_unit,text,unit,hold,relative,manual_range,low_battery,"
    "overload,coupling,bottom,bottom_alt\r\n";
const QByteArray csvLine = "2026-12-18T10:00:00.000+00:00,DC V,6V,5,V,5.000,V,0,0,0,0,0,DC,,\r\n";

QString reading(const QString &fields)
{
    return QStringLiteral("{\"reading\": {%1}}").arg(fields);
}

QStringList errorLines(const QByteArray &err)
{
    return QString::fromUtf8(err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The files of the folder whose names match, sorted.
QStringList filesLike(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

// The UTC offsets of a CSV log's records, in order.
QStringList offsets(const QString &fileName)
{
    QStringList found;
    for (const QString &line : fileLines(fileName).mid(1))
        found << csvFields(line).value(0).right(6);
    return found;
}

} // namespace

class tst_LoggerFaults : public QObject
{
    Q_OBJECT

private slots:
    void cutLineKeptAndContinued_data();
    void cutLineKeptAndContinued();
    void commandsTakeBeforeLogging();
    void commandThatDoesNotTake();
    void fifoWithoutReader();
    void readerOfFifoOrPipeGoesAway_data();
    void readerOfFifoOrPipeGoesAway();
    void hangUpReadsTheZoneAgain();
    void perSinkCountsOnFullDisk();
    void signalEndsRunWithZero_data();
    void signalEndsRunWithZero();
    void simulatedRunNamedSo_data();
    void simulatedRunNamedSo();
    void tlsBrokerNamedSo();
};

void tst_LoggerFaults::cutLineKeptAndContinued_data()
{
    QTest::addColumn<QString>("fileName"); // the file that is cut
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("whole"); // what the crash left whole
    QTest::addColumn<QByteArray>("cut");   // and the line it cut
    QTest::newRow("CSV cut in a record")
        << "out.csv" << QStringList{"-o", "out.csv"} << csvHeader + csvLine << csvLine.left(37);
    // As a crash that had the first page of the file written and not the next.
    const int records = (4096 - csvHeader.size()) / csvLine.size();
    const QByteArray page = csvHeader + csvLine.repeated(records);
    QTest::newRow("CSV cut at a page boundary")
        << "out.csv" << QStringList{"-o", "out.csv"} << page << csvLine.left(4096 - page.size());
    QTest::newRow("CSV cut in its header")
        << "out.csv" << QStringList{"-o", "out.csv"} << QByteArray() << csvHeader.left(50);
    // A record of this program's own, as an earlier run left it.
    const QByteArray json =
        R"({"time":"2026-12-18T10:00:00.000+00:00","function":"DC V","range":"6V","value":5,)"
        R"("base_unit":"V","text":"5.000","unit":"V","hold":false,"relative":false,)"
        R"("manual_range":false,"low_battery":false,"overload":false,"coupling":"DC",)"
        R"("bottom":"","bottom_alt":"","run_id":"5f0e8f0c-3c38-4b41-9d0e-2f5d7c9c1e11",)"
        R"("device":"/dev/scripted0"})"
        "\n";
    QTest::newRow("JSON Lines cut")
        << "out.jsonl" << QStringList{"-o", "out.jsonl", "--format", "jsonl"} << json
        << json.left(70);
    QTest::newRow("last file of a rotation cut")
        << "out-2.csv" << QStringList{"-o", "out.csv", "--rotate", "1M"} << csvHeader + csvLine
        << csvLine.left(10);
}

void tst_LoggerFaults::cutLineKeptAndContinued()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, whole);
    QFETCH(QByteArray, cut);
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    app.setScript({reading("\"value\": 1"), reading("\"value\": 2"), reading("\"value\": 3"),
                   reading("\"value\": 4")});
    if (fileName == "out-2.csv")
        QVERIFY(writeBytes(app.path("out-1.csv"), csvHeader + csvLine));
    QVERIFY(writeBytes(app.path(fileName), whole + cut));

    // A service restarted after the crash goes on logging, and says once what it did.
    LoggerApp::Result result = app.run(arguments + QStringList{"--count", "2", "--quiet"});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    const QStringList err = errorLines(result.err);
    QCOMPARE(err.size(), 1);
    const QStringList aside = filesLike(QFileInfo(app.path(fileName)).path(), fileName + ".cut-*");
    QCOMPARE(aside.size(), 1);
    QVERIFY2(QRegularExpression(fileName + "\\.cut-\\d{8}T\\d{6}Z$").match(aside[0]).hasMatch(),
             qPrintable(aside[0]));
    QCOMPARE(err[0], QStringLiteral("dv215340-log: the last line of '%1' was cut off (the "
                                    "program that wrote it died); it is kept in '%1.cut-%2', "
                                    "and logging goes on after the last whole line")
                         .arg(fileName, aside[0].section(".cut-", 1)));
    // Kept byte for byte; the log is what was whole, then the new records.
    QCOMPARE(fileBytes(app.path(aside[0])), cut);
    const QByteArray bytes = fileBytes(app.path(fileName));
    QVERIFY(bytes.startsWith(whole));
    QVERIFY(bytes.endsWith('\n'));
    const QByteArray added = bytes.mid(whole.size());
    QCOMPARE(added.count('\n'), whole.isEmpty() ? 3 : 2);
    if (fileName.endsWith(".csv")) {
        QVERIFY(bytes.startsWith(csvHeader));
        for (const QString &line : fileLines(app.path(fileName)))
            QCOMPARE(csvFields(line).size(), 15);
    }

    // The next run finds a whole file and has nothing to say.
    result = app.run(arguments + QStringList{"--count", "1", "--quiet"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(filesLike(QFileInfo(app.path(fileName)).path(), "*.cut-*").size(), 1);
}

void tst_LoggerFaults::commandsTakeBeforeLogging()
{
    // Runs side by side, as on a busy machine: every row is of the function the two selects
    // lead to, never one of the meter's state before them.
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "fast");
    constexpr int Runs = 30;
    constexpr int SideBySide = 6;
    for (int first = 0; first < Runs; first += SideBySide) {
        std::vector<std::unique_ptr<QProcess>> loggers;
        for (int run = first; run < first + SideBySide; ++run) {
            loggers.push_back(std::make_unique<QProcess>());
            app.start(loggers.back().get(),
                      {"--command", "select", "--command", "select", "--count", "3", "-o",
                       QStringLiteral("run%1.csv").arg(run), "--quiet"});
        }
        for (const auto &logger : loggers) {
            QVERIFY(logger->waitForFinished(120000));
            QVERIFY2(logger->exitStatus() == QProcess::NormalExit && logger->exitCode() == 0,
                     logger->readAllStandardError().constData());
        }
    }
    for (int run = 0; run < Runs; ++run) {
        const QStringList lines = fileLines(app.path(QStringLiteral("run%1.csv").arg(run)));
        QCOMPARE(lines.size(), 4);
        for (const QString &line : lines.mid(1))
            QVERIFY2(csvFields(line).value(1) == "DC A", qPrintable(line));
    }
}

void tst_LoggerFaults::commandThatDoesNotTake()
{
    // "select" shows in the second reading; "hold" in none: the run ends naming it, having
    // logged nothing.
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    app.setScript({reading("\"function\": \"DC V\""), reading("\"function\": \"DC A\""),
                   reading("\"function\": \"DC A\""), reading("\"function\": \"DC A\"")});
    const LoggerApp::Result result =
        app.run({"--command", "select", "--command", "hold", "-o", "out.csv", "--sqlite", "x.db"});
    QCOMPARE(result.exitCode, 2);
    const QStringList err = errorLines(result.err);
    QVERIFY2(err.size() >= 1, result.err.constData());
    const QString refusal =
        "dv215340-log: the command 'hold' did not take: no reading within 10 s showed it";
    QVERIFY2(err.contains(refusal), result.err.constData());
    QCOMPARE(err.count(refusal), 1);
    QCOMPARE(app.workFiles(), QStringList());
    const QStringList calls = app.calls();
    QVERIFY(calls.indexOf("command 4c") < calls.indexOf("command 4a"));
}

void tst_LoggerFaults::fifoWithoutReader()
{
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    app.setScript({reading("\"value\": 1")});
    QCOMPARE(::mkfifo(QFile::encodeName(app.path("out.fifo")).constData(), 0600), 0);
    // Never opened to be read, never waited for: one line, and the run is over.
    const LoggerApp::Result result =
        app.run({"-o", "out.fifo", "--sqlite", "x.db", "--count", "3"});
    QVERIFY2(result.finished, "the logger waits for a reader");
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(errorLines(result.err),
             QStringList{"dv215340-log: cannot write 'out.fifo': no program is reading it"});
    QCOMPARE(app.workFiles(), QStringList()); // the FIFO is no regular file
    QVERIFY(QFileInfo(app.path("out.fifo")).exists());
}

void tst_LoggerFaults::readerOfFifoOrPipeGoesAway_data()
{
    QTest::addColumn<bool>("fifo"); // a FIFO named with -o; otherwise /dev/stdout into a pipe
    QTest::newRow("FIFO") << true;
    QTest::newRow("/dev/stdout") << false;
}

void tst_LoggerFaults::readerOfFifoOrPipeGoesAway()
{
    QFETCH(bool, fifo);
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "fast");
    QByteArray shown;
    QByteArray err;
    if (fifo) {
        // This test reads 25 lines and goes away, as a reader of a named pipe would.
        const QByteArray name = QFile::encodeName(app.path("out.fifo"));
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        QProcess logger;
        app.start(&logger, {"--simulate", "--sqlite", "x.db", "-o", "out.fifo", "--stats"});
        QVERIFY(QTest::qWaitFor(
            [&] {
                pollfd ready = {reader, POLLIN, 0};
                if (::poll(&ready, 1, 10) == 1 && (ready.revents & POLLIN)) {
                    char buffer[4096];
                    const ssize_t got = ::read(reader, buffer, sizeof buffer);
                    if (got > 0)
                        shown.append(buffer, int(got));
                }
                return shown.count('\n') >= 25;
            },
            60000));
        ::close(reader);
        QVERIFY(logger.waitForFinished(60000));
        QCOMPARE(logger.exitStatus(), QProcess::NormalExit);
        QCOMPARE(logger.exitCode(), 0);
        err = logger.readAllStandardError();
    } else {
        QProcess shell;
        shell.setProcessEnvironment(app.environment());
        shell.setWorkingDirectory(QFileInfo(app.path("x")).path());
        shell.start("bash",
                    {"-c", QStringLiteral("'%1' --simulate --sqlite x.db -o /dev/stdout "
                                          "--stats | head -n 25; echo ${PIPESTATUS[0]} > rc")
                               .arg(app.executable())});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(fileLines(app.path("rc")), QStringList{"0"});
        shown = shell.readAllStandardOutput();
        err = shell.readAllStandardError();
    }
    // Ended like "-o - | head": no message, the other sink complete and closed cleanly.
    QVERIFY2(!err.contains("cannot") && !err.contains("dv215340-log:"), err.constData());
    QVERIFY2(err.contains("\nDC V "), err.constData());
    QVERIFY(shown.startsWith(csvHeader));
    const QList<QStringList> rows = query(app.path("x.db"), "SELECT text FROM readings");
    QVERIFY2(rows.size() >= 24, qPrintable(QString::number(rows.size())));
    QCOMPARE(query(app.path("x.db"), "SELECT ended_cleanly FROM runs"), QList<QStringList>{{"1"}});
}

void tst_LoggerFaults::hangUpReadsTheZoneAgain()
{
    // Two zones of the test's own, a day apart, compiled into its folder: the file TZ names is
    // replaced, as an administrator re-points /etc/localtime, and SIGHUP tells the logger.
    const QString zic = QStringLiteral("/usr/sbin/zic");
    if (!QFileInfo(zic).isExecutable())
        QSKIP("zic (libc-bin) is needed to make the test's time zones");
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    QTemporaryDir zones;
    QVERIFY(writeBytes(zones.filePath("zones.txt"), "Zone Lab/East 13:00 - LBE\n"
                                                    "Zone Lab/West -11:00 - LBW\n"));
    QCOMPARE(QProcess::execute(zic, {"-d", zones.path(), zones.filePath("zones.txt")}), 0);
    const QString zone = zones.filePath("localtime");
    QVERIFY(QFile::copy(zones.filePath("Lab/East"), zone));
    app.environment().insert("TZ", ":" + zone);
    app.environment().insert("DV215340_SIMULATION", "1");
    QProcess logger;
    app.start(&logger, {"--simulate", "-o", "out.csv", "--rotate", "daily", "--quiet"});
    QVERIFY(logger.waitForStarted());
    auto rowsIn = [&app](const QString &offset) {
        int rows = 0;
        for (const QString &file : filesLike(QFileInfo(app.path("x")).path(), "out-*.csv"))
            rows += offsets(app.path(file)).count(offset);
        return rows;
    };
    QVERIFY(QTest::qWaitFor([&] { return rowsIn("+13:00") >= 3; }, 60000));
    QVERIFY(QFile::copy(zones.filePath("Lab/West"), zone + ".new"));
    QVERIFY(QFile::rename(zone + ".new", zone) ||
            (QFile::remove(zone) && QFile::rename(zone + ".new", zone)));
    ::kill(pid_t(logger.processId()), SIGHUP);
    QVERIFY2(QTest::qWaitFor([&] { return rowsIn("-11:00") >= 3; }, 60000),
             "the rows keep the old zone after SIGHUP");
    ::kill(pid_t(logger.processId()), SIGTERM);
    QVERIFY(logger.waitForFinished(30000));
    QCOMPARE(logger.exitCode(), 0);

    // The old zone's rows, then the new one's, each in the file of its own local day.
    QStringList all;
    for (const QString &file : filesLike(QFileInfo(app.path("x")).path(), "out-*.csv")) {
        const QStringList lines = fileLines(app.path(file)).mid(1);
        for (const QString &line : lines) {
            const QString time = csvFields(line).value(0);
            QVERIFY2(file == QStringLiteral("out-%1.csv").arg(time.left(10)), qPrintable(file));
        }
        all << lines;
    }
    std::sort(all.begin(), all.end(), [](const QString &a, const QString &b) {
        return QDateTime::fromString(csvFields(a).value(0), Qt::ISODateWithMs) <
               QDateTime::fromString(csvFields(b).value(0), Qt::ISODateWithMs);
    });
    QStringList order;
    for (const QString &line : all) {
        const QString offset = csvFields(line).value(0).right(6);
        if (order.isEmpty() || order.last() != offset)
            order << offset;
    }
    QCOMPARE(order, QStringList({"+13:00", "-11:00"}));
}

void tst_LoggerFaults::perSinkCountsOnFullDisk()
{
    FullFileSystem disk(256);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.reason()));
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "fast");
    const QString database = disk.filePath("x.db");
    const LoggerApp::Result result =
        app.run({"--simulate", "-o", "out.csv", "--sqlite", database, "--sync-ms", "50"});
    QCOMPARE(result.exitCode, 2);
    const QStringList err = errorLines(result.err);
    QVERIFY2(err.size() >= 3, result.err.constData());
    const QString refusal = QStringLiteral("dv215340-log: cannot ");
    QVERIFY2(std::any_of(err.begin(), err.end(),
                         [&](const QString &line) {
                             return line.startsWith(refusal) && line.contains(database) &&
                                    line.endsWith("database or disk is full");
                         }),
             result.err.constData());
    // The end line says what each sink holds, not what was handed to them. Where the disk ran
    // full decides whether they differ: a failed commit loses its readings, a failed copy of
    // the log into the database file loses none.
    const QString escaped = QRegularExpression::escape(database);
    const QRegularExpressionMatch differ =
        QRegularExpression(QStringLiteral("^logged in \\d+:\\d\\d:\\d\\d \\(run [-0-9a-f]{36}\\): "
                                          "(\\d+) readings to out.csv, (\\d+) to %1$")
                               .arg(escaped))
            .match(err.last());
    const QRegularExpressionMatch same =
        QRegularExpression(
            QStringLiteral("^logged (\\d+) readings in \\d+:\\d\\d:\\d\\d to out.csv, "
                           "%1 \\(run [-0-9a-f]{36}\\)$")
                .arg(escaped))
            .match(err.last());
    QVERIFY2(differ.hasMatch() || same.hasMatch(), qPrintable(err.last()));
    const int inFile = fileLines(app.path("out.csv")).size() - 1;
    const int inDatabase =
        query(database, "SELECT count(*) FROM readings").value(0).value(0).toInt();
    QVERIFY(inFile > 0);
    if (differ.hasMatch()) {
        QCOMPARE(differ.captured(1).toInt(), inFile);
        QCOMPARE(differ.captured(2).toInt(), inDatabase);
        QVERIFY(inDatabase < inFile);
    } else {
        QCOMPARE(same.captured(1).toInt(), inFile);
        QCOMPARE(inDatabase, inFile);
    }
}

void tst_LoggerFaults::signalEndsRunWithZero_data()
{
    QTest::addColumn<bool>("brokerAway"); // otherwise an alarm has fired
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // One rule: a run a signal ends is 0 unless readings were lost.
    QTest::newRow("after an alarm") << false << 0 << QString();
    QTest::newRow("broker away: readings lost")
        << true << 2 << "readings were not delivered to the MQTT broker";
}

void tst_LoggerFaults::signalEndsRunWithZero()
{
    QFETCH(bool, brokerAway);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "1");
    MqttBroker broker;
    // Without a terminal: the lines at the start and the end of the run.
    QStringList arguments = {"--simulate", "-o", "out.csv"};
    if (brokerAway) {
        QVERIFY2(broker.start(), qPrintable(broker.error()));
        arguments << "--mqtt" << broker.url("lab");
    } else {
        arguments << "--alarm"
                  << "above 1V";
    }
    QProcess logger;
    app.start(&logger, arguments);
    QVERIFY(waitForLines(app.path("out.csv"), 3, 60000));
    QByteArray err;
    if (brokerAway) {
        broker.stop();
        QVERIFY(QTest::qWaitFor(
            [&] { return (err += logger.readAllStandardError()).contains("lost"); }, 60000));
        // Readings that wait for the broker now are lost with the run.
        const int before = fileLines(app.path("out.csv")).size();
        QVERIFY(waitForLines(app.path("out.csv"), before + 2, 60000));
    } else {
        QVERIFY(QTest::qWaitFor(
            [&] { return (err += logger.readAllStandardError()).contains("alarm above 1V"); },
            60000));
    }
    ::kill(pid_t(logger.processId()), SIGTERM);
    QVERIFY(logger.waitForFinished(60000));
    err += logger.readAllStandardError();
    QCOMPARE(logger.exitStatus(), QProcess::NormalExit);
    QVERIFY2(logger.exitCode() == exitCode, err.constData());
    if (message.isEmpty())
        QVERIFY2(!err.contains("dv215340-log:"), err.constData());
    else
        QVERIFY2(err.contains("dv215340-log: ") && err.contains(message.toUtf8()), err.constData());
    const QString end = errorLines(err).last();
    const int inFile = fileLines(app.path("out.csv")).size() - 1;
    if (!brokerAway) {
        QVERIFY2(end.startsWith(QStringLiteral("logged %1 readings in ").arg(inFile)),
                 qPrintable(end));
        return;
    }
    // The broker has fewer than the file: the end line counts each.
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("^logged in [0-9:]+ \\(run [-0-9a-f]{36}\\): (\\d+) "
                                          "readings to out.csv, (\\d+) to %1$")
                               .arg(QRegularExpression::escape(broker.url("lab"))))
            .match(end);
    QVERIFY2(counts.hasMatch(), qPrintable(end));
    QCOMPARE(counts.captured(1).toInt(), inFile);
    QVERIFY(counts.captured(2).toInt() < inFile);
}

void tst_LoggerFaults::simulatedRunNamedSo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--simulate") << QStringList{"--simulate"};
    QTest::newRow("the environment alone") << QStringList{};
}

void tst_LoggerFaults::simulatedRunNamedSo()
{
    QFETCH(QStringList, arguments);
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "fast");
    const LoggerApp::Result result =
        app.run(arguments + QStringList{"--count", "2", "--sqlite", "x.db", "--quiet"});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QCOMPARE(query(app.path("x.db"), "SELECT device, simulated FROM runs"),
             QList<QStringList>({{"Virtual meter (simulation)", "1"}}));
}

void tst_LoggerFaults::tlsBrokerNamedSo()
{
    MqttBroker::Options options;
    options.tls = true;
    MqttBroker broker(options);
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "fast");
    const LoggerApp::Result result =
        app.run({"--simulate", "--count", "3", "-o", "out.csv", "--mqtt", broker.url("lab"),
                 "--mqtt-cafile", broker.file("ca.pem")});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    const QStringList err = errorLines(result.err);
    QCOMPARE(err.size(), 2);
    const QString target =
        QStringLiteral("to out.csv, mqtts://127.0.0.1:%1/lab").arg(broker.port());
    QVERIFY2(err[0].startsWith("logging ") && err[0].contains(target), qPrintable(err[0]));
    QVERIFY2(err[1].startsWith("logged 3 readings in ") && err[1].contains(target),
             qPrintable(err[1]));
}

QTEST_GUILESS_MAIN(tst_LoggerFaults)
#include "tst_LoggerFaults.moc"
