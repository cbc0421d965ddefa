// SPDX-License-Identifier: GPL-3.0-or-later
// dv215340-log as a lab runs it: units, signals at any moment, a closed pipe, the interval,
// appending, rotation and the lines for a log without a terminal.
#include "LoggerApp.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <sqlite3.h>

namespace {

// Later tests pick columns by position (0 time, 1 function, 3 value, 4 base_unit, 5 text, 6 unit),
// so a column added or moved here also changes those indexes. The line end is CRLF and part of
// what startsWith compares.
const QByteArray csvHeader =
    "time,function,range,value,base_unit,text,unit,hold,relative,manual_range,low_battery,"
    "overload,coupling,bottom,bottom_alt\r\n";

// The argument is inserted as raw JSON members, without outer braces, so callers quote names and
// strings themselves. For example "value": 1 becomes a line holding {"reading": {"value": 1}}.
QString reading(const QString &fields)
{
    return QStringLiteral("{\"reading\": {%1}}").arg(fields);
}

// Readings of one unit: each value in the base unit with its display text.
QStringList unitScript(const QString &function, const QString &unit,
                       const QList<QPair<double, QString>> &values)
{
    // The function and unit go in by one two-argument call and the value and text after it, each
    // filling the lowest place marker left. With 17 significant digits a double survives the trip
    // through text unchanged, so later comparisons can be tight.
    QStringList script;
    for (const auto &value : values)
        script << reading(QStringLiteral("\"function\": \"%1\", \"unit\": \"%2\", \"value\": %3, "
                                         "\"text\": \"%4\"")
                              .arg(function, unit)
                              .arg(value.first, 0, 'g', 17)
                              .arg(value.second));
    return script;
}

// Only the first character of a unit of two or more counts as a prefix: "mV" gives 1e-3 and "kΩ"
// 1e3, while "V" or "Ω" alone gives 1. The micro prefix is matched as U+00B5, so the Greek letter
// mu would fall through to 1. A longer unit that merely begins with one of these letters would be
// scaled too.
double prefixFactor(const QString &unit)
{
    static const QHash<QChar, double> factors = {
        {'m', 1e-3}, {QChar(0xB5), 1e-6}, {'k', 1e3}, {'n', 1e-9}, {'M', 1e6}};
    return unit.size() > 1 && factors.contains(unit.at(0)) ? factors.value(unit.at(0)) : 1.0;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the _data suffix first, to fill
// the table of rows. Every test body builds its own LoggerApp, so no files, script or environment
// carry over from one row or test to the next.
class tst_LoggerLab : public QObject
{
    Q_OBJECT

private slots:
    void unitsAgree_data();
    void unitsAgree();
    void statisticsAndAlarmsWithPrefixes();
    void interruptedWhileStarting_data();
    void interruptedWhileStarting();
    void closedPipeEndsCleanly();
    void intervalByTimeStamps();
    void refusedAppendLeavesFileAlone_data();
    void refusedAppendLeavesFileAlone();
    void appendsAndOverwrites();
    void rotates_data();
    void rotates();
    void linesForTheSystemLog();
};

void tst_LoggerLab::unitsAgree_data()
{
    QTest::addColumn<QString>("format");
    // Zero or more is the number of "select" commands sent to the simulated meter before the
    // expected function is reached.
    QTest::addColumn<int>("selects"); // -1: the scripted plug-in's millivolts
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("baseUnit");
    for (const char *format : {"csv", "jsonl"}) {
        // The function, unit and base unit are what the last reading must show. Readings from
        // before the commands took effect may differ, and the body checks those only for
        // consistency.
        QTest::addRow("volts %s", format) << format << 0 << "DC V"
                                          << "V"
                                          << "V";
        QTest::addRow("millivolts %s", format) << format << -1 << "DC V"
                                               << "mV"
                                               << "V";
        QTest::addRow("milliamps %s", format) << format << 2 << "DC A"
                                              << "mA"
                                              << "A";
        QTest::addRow("kilohms %s", format) << format << 4 << "Ohm"
                                            << "kΩ"
                                            << "Ω";
        QTest::addRow("microfarads %s", format) << format << 7 << "Cap"
                                                << "µF"
                                                << "F";
    }
}

void tst_LoggerLab::unitsAgree()
{
    QFETCH(QString, format);
    QFETCH(int, selects);
    QFETCH(QString, function);
    QFETCH(QString, unit);
    QFETCH(QString, baseUnit);
    LoggerApp app(selects < 0 ? QStringLiteral(SCRIPTED_METER) : QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    const int count = 20;
    // One run writes the same readings to a text file and to a database, so that the two can be
    // compared record by record.
    QStringList arguments = {
        "--count", QString::number(count), "--format", format, "-o", "out", "--sqlite", "out.db",
        "--quiet"};
    if (selects < 0) {
        QList<QPair<double, QString>> values;
        // Value and text describe the same quantity on two scales: for i = 3 the value is 0.1237
        // and the text "123.7", which in mV is again 0.1237.
        for (int i = 0; i < count; ++i)
            values.append({0.1234 + i * 1e-4, QString::number(123.4 + i * 0.1, 'f', 1)});
        app.setScript(unitScript(function, unit, values));
    } else {
        // Paced, so that the commands have taken effect well before the last reading.
        app.environment().insert("DV215340_SIMULATION", "1");
        arguments << "--simulate";
        // Each pass appends one option and its argument, so selects = 2 sends "select" twice and 0
        // leaves the meter in its starting function.
        for (int i = 0; i < selects; ++i)
            arguments << "--command"
                      << "select";
    }
    const LoggerApp::Result result = app.run(arguments);
    QVERIFY2(result.exitCode == 0, result.err.constData());

    // Every reading, whatever its function: value = display number x prefix, in base_unit.
    QStringList lines = fileLines(app.path("out"));
    // CSV opens with a header and JSON Lines does not. Once it is gone, line i of either format
    // belongs to row i of the database.
    if (format == "csv")
        lines.removeFirst();
    QCOMPARE(lines.size(), count);
    // The column order here is the order in which fields is filled below: 0 value, 1 base unit, 2
    // text, 3 unit, 4 function. Change one and the other must follow.
    const QList<QStringList> rows =
        query(app.path("out.db"), "SELECT value, base_unit, text, unit, function FROM readings");
    QCOMPARE(rows.size(), count);
    for (int i = 0; i < lines.size(); ++i) {
        QStringList fields;
        if (format == "csv") {
            const QStringList all = csvFields(lines[i]);
            fields = QStringList{all[3], all[4], all[5], all[6], all[1]};
        } else {
            const QJsonObject object = QJsonDocument::fromJson(lines[i].toUtf8()).object();
            // The number is turned back into text with 17 digits so that both formats can share
            // the checks below without losing precision.
            fields = QStringList{QString::number(object["value"].toDouble(), 'g', 17),
                                 object["base_unit"].toString(), object["text"].toString(),
                                 object["unit"].toString(), object["function"].toString()};
        }
        // A text of "123.7" with unit "mV" gives 123.7 x 1e-3 = 0.1237. Text that is no number
        // converts to 0, and the tolerance below is then 0 as well, so the value field must also
        // come out as 0.
        const double shown = fields[2].toDouble() * prefixFactor(fields[3]);
        QVERIFY2(qAbs(fields[0].toDouble() - shown) <= 1e-9 * qAbs(shown),
                 qPrintable(fields.join(' ')));
        QCOMPARE(rows[i][1], fields[1]);
        QCOMPARE(rows[i][2], fields[2]);
        // This bound is a thousand times tighter than the one above: the file and the database
        // record the same value, whereas the display text is scaled here and picks up rounding.
        QVERIFY(qAbs(rows[i][0].toDouble() - fields[0].toDouble()) <= 1e-12 * qAbs(shown));
    }
    // The commands have taken effect by the last reading.
    const QStringList last = rows.last();
    QCOMPARE(last[4], function);
    QCOMPARE(last[3], unit);
    QCOMPARE(last[1], baseUnit);
}

// The scripted readings are fixed, so the alarm lines and most of the statistics can be compared
// literally. The milliamps and the volts share one run to show that alarms and statistics keep the
// functions apart.
void tst_LoggerLab::statisticsAndAlarmsWithPrefixes()
{
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    app.setScript(unitScript("DC A", "mA",
                             {{0.1253, "125.3"},
                              {0.0981, "98.1"},
                              {0.1302, "130.2"},
                              {0.089, "89.0"},
                              {0.1301, "130.1"}}) +
                  unitScript("DC V", "V", {{5.2, "5.200"}}));
    const LoggerApp::Result result =
        app.run({"--count", "6", "-o", "out.csv", "--quiet", "--stats", "--alarm", "above 100mA",
                 "--alarm-hysteresis", "10mA", "--alarm", "below 4.5V", "--alarm", "above 1.2k"});
    // A run that raised alarms ends with 3 although all six readings were logged.
    QCOMPARE(result.exitCode, 3);
    QStringList err = QString::fromUtf8(result.err).split('\n', Qt::SkipEmptyParts);
    // Re-armed only after 89 mA, 10 mA below the threshold; 98.1 mA is not enough. The volts
    // alarm does not apply to amperes, and 1.2 thousand of anything is never reached.
    QCOMPARE(err.size(), 5);
    // The alarm lines go on with " at " and a part that varies from run to run, so they are cut
    // there before the comparison.
    for (int i : {0, 1})
        err[i] = err[i].section(" at ", 0, 0);
    QCOMPARE(err.mid(0, 2),
             QStringList({"alarm above 100mA: 125.3 mA", "alarm above 100mA: 130.1 mA"}));
    QVERIFY(err[2].startsWith("function"));
    // Columns are at least two spaces apart, while "DC A" and "89 mA" hold a single space.
    // Splitting on two or more keeps such cells whole.
    const QStringList amps = err[3].split(QRegularExpression("\\s{2,}"));
    // The unit column names the base unit, A, but the figures keep the prefix of the display. Of
    // the five readings 89 mA is the lowest and 130.2 mA the highest, though 130.2 raised no alarm
    // because the alarm was not yet re-armed.
    QCOMPARE(amps.mid(0, 5), QStringList({"DC A", "A", "5", "89 mA", "130.2 mA"}));
    QVERIFY2(amps[5].endsWith(" mA") && amps[6].endsWith(" mA"), qPrintable(err[3]));
    const QStringList volts = err[4].split(QRegularExpression("\\s{2,}"));
    // With a single volts reading the figures after the count are all the same. At 5.2 V it also
    // stays clear of the "below 4.5V" alarm, which is why no third alarm line appears.
    QCOMPARE(volts.mid(0, 6), QStringList({"DC V", "V", "1", "5.2 V", "5.2 V", "5.2 V"}));
}

void tst_LoggerLab::interruptedWhileStarting_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("signalNumber");
    // The first milliseconds too, while the program and its libraries are still being loaded.
    for (int delay : {0, 1, 2, 5, 10, 20, 50, 200, 500}) {
        QTest::addRow("SIGINT at %d ms", delay) << delay << SIGINT;
        QTest::addRow("SIGTERM at %d ms", delay) << delay << SIGTERM;
    }
}

void tst_LoggerLab::interruptedWhileStarting()
{
    QFETCH(int, delayMs);
    QFETCH(int, signalNumber);
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "fast");
    QProcess logger;
    // Neither a count nor a duration is given, so the signal is what has to end the run.
    app.start(&logger, {"--simulate", "-o", "out.csv", "--sqlite", "out.db", "--stats"});
    QVERIFY(logger.waitForStarted());
    // Counted from the first moment the program runs code of its own: before that the system
    // is still loading its libraries (tens of milliseconds on a busy machine), and no program
    // can catch a signal then.
    QVERIFY(QTest::qWaitFor([&] { return signalHeld(logger.processId(), signalNumber); }, 60000));
    // The delay starts only once signalHeld has reported true for this very signal, so a row of 0
    // ms means directly after that moment and not directly after the launch.
    QTest::qWait(delayMs);
    ::kill(pid_t(logger.processId()), signalNumber);
    // It ends, and by itself: how soon is bench_logger's to measure (seconds under the
    // sanitizers on a busy machine).
    QVERIFY(logger.waitForFinished(120000));
    // A process killed by the default action of a signal is reported as CrashExit. NormalExit with
    // code 0 therefore shows that the signal was handled and the program returned by itself.
    QCOMPARE(logger.exitStatus(), QProcess::NormalExit);
    QCOMPARE(logger.exitCode(), 0);
    const QByteArray err = logger.readAllStandardError();
    QVERIFY2(!err.contains("dv215340-log:"), err.constData());
    // Whatever was logged is whole.
    const QByteArray csv = fileBytes(app.path("out.csv"));
    // An empty file passes because the signal may arrive before the header is written. Once there
    // is content, it must begin with the full header and end at a line end, with no half-written
    // record.
    QVERIFY(csv.isEmpty() || (csv.startsWith(csvHeader) && csv.endsWith("\r\n")));
    // An early signal can also come before the database is created, so a missing one is accepted.
    // SQLite answers the check with the single row "ok" when the file is sound.
    if (QFile::exists(app.path("out.db")))
        QCOMPARE(query(app.path("out.db"), "PRAGMA integrity_check"), QList<QStringList>{{"ok"}});
}

void tst_LoggerLab::closedPipeEndsCleanly()
{
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "fast");
    // The logger's exit code is kept from the pipeline; head ends it after 25 lines.
    QProcess shell;
    // The logger is a grandchild of this test, started by bash, so it gets the simulation settings
    // and the working folder only through the shell.
    shell.setProcessEnvironment(app.environment());
    shell.setWorkingDirectory(QFileInfo(app.path("x")).path());
    // PIPESTATUS is a bash array and has to be read by the very next command. The plain $? would
    // give the exit code of head, not that of the logger.
    shell.start("bash", {"-c", QStringLiteral("'%1' --simulate --sqlite x.db -o - --stats | head "
                                              "-n 25 > head.csv; echo ${PIPESTATUS[0]} > rc")
                                   .arg(app.executable())});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(fileLines(app.path("rc")), QStringList{"0"});
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    QVERIFY2(!err.contains("cannot") && !err.contains("dv215340-log:"), qPrintable(err));
    // The leading line break requires the statistics row to begin a line of its own with something
    // before it.
    QVERIFY2(err.contains("\nDC V "), qPrintable(err)); // the statistics
    const QStringList shown = fileLines(app.path("head.csv"));
    // The 25 lines are the header and 24 readings, hence the limit of 24 and the i + 1 below.
    QCOMPARE(shown.size(), 25);
    const QList<QStringList> rows =
        query(app.path("x.db"), "SELECT time, value, text FROM readings ORDER BY id");
    // The database may hold more than head took, since the logger notices the closed pipe only
    // when it writes again. It must not hold fewer than were shown.
    QVERIFY2(rows.size() >= 24, qPrintable(QString::number(rows.size())));
    for (int i = 0; i < 24; ++i) {
        const QStringList fields = csvFields(shown[i + 1]);
        QCOMPARE(rows[i][0], fields[0]);
        QCOMPARE(rows[i][2], fields[5]);
    }
    // The expected result is exactly one run, marked as ended cleanly: a reader that goes away
    // counts as a normal end.
    QCOMPARE(query(app.path("x.db"), "SELECT ended_cleanly FROM runs"), QList<QStringList>{{"1"}});
}

void tst_LoggerLab::intervalByTimeStamps()
{
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "1");
    const LoggerApp::Result result =
        app.run({"--simulate", "--interval", "1000", "--duration", "20s", "-o", "out.csv"});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    const QStringList lines = fileLines(app.path("out.csv")).mid(1);
    // At one reading a second, 20 s leave room for about 20. Asking for 15 allows for a slow start
    // and for gaps somewhat longer than the interval.
    QVERIFY2(lines.size() >= 15, qPrintable(QString::number(lines.size())));
    qint64 previous = 0;
    for (const QString &line : lines) {
        const qint64 time =
            QDateTime::fromString(csvFields(line).value(0), Qt::ISODateWithMs).toMSecsSinceEpoch();
        // Zero means that there is no earlier record yet. From the second record on, the gap is
        // taken from the logged time stamps, so delays in writing the file do not matter.
        if (previous > 0)
            QVERIFY2(time - previous >= 1000, qPrintable(line));
        previous = time;
    }
}

void tst_LoggerLab::refusedAppendLeavesFileAlone_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // a file's bytes, or SQL for a database
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    // A complete record with all fifteen fields of the header, the last two empty, so that a
    // refusal is due to what each row changes and not to this line.
    const QByteArray line = "2026-12-18T10:00:00.000+00:00,DC V,6V,5,V,5.000,V,0,0,0,0,0,DC,,\r\n";
    // Lines are short: what ends without a line end after this much is no line of a log.
    QTest::newRow("no line end in the last 64 KiB")
        << "out.csv" << csvHeader + line + QByteArray(70000, 'x') << QStringList{"-o", "out.csv"}
        << "its last line is cut off (--overwrite";
    QTest::newRow("CSV into JSON Lines")
        << "out.jsonl" << csvHeader + line << QStringList{"-o", "out.jsonl", "--format", "jsonl"}
        << "it holds CSV, not JSON Lines";
    QTest::newRow("JSON Lines into CSV")
        << "out.csv" << QByteArray("{\"time\":\"2026-12-18T10:00:00.000+00:00\"}\n")
        << QStringList{"-o", "out.csv"} << "it holds JSON Lines, not CSV";
    // The names are all known columns, but the set is incomplete. A header has to match as a whole
    // before records may be added under it.
    QTest::newRow("CSV of another header")
        << "out.csv" << QByteArray("time,function,range,value,text,unit\r\n")
        << QStringList{"-o", "out.csv"} << "it is not CSV with this program's header";
    QTest::newRow("JSON objects of another kind")
        << "out.jsonl" << QByteArray("{\"a\":1}\n")
        << QStringList{"-o", "out.jsonl", "--format", "jsonl"} << "this program's members";
    // Another program's tables are never offered to --overwrite, nor dropped by it.
    const QByteArray foreign =
        "sql:CREATE TABLE samples (t, v); INSERT INTO samples VALUES (1, 2);";
    // The expected text includes the final line break, so nothing may follow the advice to choose
    // another file. In particular --overwrite must not be suggested here.
    QTest::newRow("foreign database")
        << "x.db" << foreign << QStringList{"--sqlite", "x.db"}
        << "cannot append to database 'x.db': its table \"readings\" is missing; it holds "
           "tables of another program (\"samples\"): choose another file\n";
    QTest::newRow("foreign database overwritten")
        << "x.db" << foreign << QStringList{"--sqlite", "x.db", "--overwrite"}
        << "cannot overwrite database 'x.db': it holds tables of another program "
           "(\"samples\"); choose another file\n";
    // This table has the right name but no base_unit column, among others. The next two rows use
    // it alone, where starting afresh is offered, and beside a table of another program, where
    // even --overwrite is refused.
    const QByteArray oldReadings =
        "sql:CREATE TABLE readings (id INTEGER PRIMARY KEY, time TEXT NOT NULL, "
        "time_ms INTEGER NOT NULL, function TEXT NOT NULL, range TEXT NOT NULL, "
        "value REAL, text TEXT NOT NULL, unit TEXT NOT NULL);";
    QTest::newRow("database without base units")
        << "x.db" << oldReadings << QStringList{"--sqlite", "x.db"}
        << "its table \"readings\" is not this program's (--overwrite starts it afresh)";
    QTest::newRow("database without base units beside another program's table")
        << "x.db" << oldReadings + " CREATE TABLE notes (n);"
        << QStringList{"--sqlite", "x.db", "--overwrite"} << "(\"notes\"); choose another file";
    QTest::newRow("not a database")
        << "x.db" << csvHeader + line << QStringList{"--sqlite", "x.db"} << "not a database";
}

void tst_LoggerLab::refusedAppendLeavesFileAlone()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    app.setScript({reading("\"value\": 1")});
    // The marker tells SQL from plain file bytes. Its four characters are cut off with mid(4)
    // before the statements run.
    if (content.startsWith("sql:")) {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(app.path(fileName)).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, content.mid(4).constData(), nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // The database is closed before the snapshot below, so that the bytes and the file list
        // are those of a finished file with no open connection.
        sqlite3_close(db);
    } else {
        QVERIFY(writeBytes(app.path(fileName), content));
    }
    // Both snapshots must be taken before the run: the test rests on comparing the file and the
    // folder before and after it.
    const QByteArray before = fileBytes(app.path(fileName));
    const QStringList filesBefore = app.workFiles();
    // Should the file be accepted by mistake, the count of 1 lets the run end after the one
    // scripted reading, and the exit code then shows the failure.
    const LoggerApp::Result result = app.run(arguments + QStringList{"--count", "1"});
    QCOMPARE(result.exitCode, 2);
    const QString err = QString::fromUtf8(result.err);
    QVERIFY2(err.startsWith("dv215340-log: cannot ") && err.contains(reason), qPrintable(err));
    // One line break means one message: the reason is not followed by further errors or
    // statistics.
    QCOMPARE(err.count('\n'), 1);
    QCOMPARE(fileBytes(app.path(fileName)), before);
    // Nothing beside it either: no WAL file, no journal.
    QCOMPARE(app.workFiles(), filesBefore);
}

void tst_LoggerLab::appendsAndOverwrites()
{
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    app.setScript({reading("\"value\": 1"), reading("\"value\": 2")});
    const QStringList jsonl = {"--count", "2", "-o", "out.jsonl", "--format", "jsonl", "--quiet"};
    // The same command runs twice on one file. The second run must add to the first, giving 2 + 2
    // = 4 lines, and each run marks its records with its own run_id, giving two different ones.
    QCOMPARE(app.run(jsonl).exitCode, 0);
    QCOMPARE(app.run(jsonl).exitCode, 0);
    QSet<QString> runs;
    for (const QString &line : fileLines(app.path("out.jsonl")))
        runs << QJsonDocument::fromJson(line.toUtf8()).object().value("run_id").toString();
    QCOMPARE(fileLines(app.path("out.jsonl")).size(), 4);
    QCOMPARE(runs.size(), 2);

    // A file of another format is refused, and taken afresh with --overwrite; so is a file
    // that is no database.
    QVERIFY(writeBytes(app.path("out.csv"), "a,b\r\n"));
    QCOMPARE(app.run({"--count", "2", "-o", "out.csv", "--quiet"}).exitCode, 2);
    QVERIFY(writeBytes(app.path("x.db"), "not a database"));
    QCOMPARE(
        app.run({"--count", "2", "-o", "out.csv", "--sqlite", "x.db", "--overwrite", "--quiet"})
            .exitCode,
        0);
    const QByteArray csv = fileBytes(app.path("out.csv"));
    QVERIFY(csv.startsWith(csvHeader));
    // Three line breaks are the header and two records, so nothing of the earlier "a,b" line is
    // left.
    QCOMPARE(csv.count('\n'), 3);
    QCOMPARE(query(app.path("x.db"), "SELECT count(*) FROM readings"), QList<QStringList>{{"2"}});
}

void tst_LoggerLab::rotates_data()
{
    QTest::addColumn<QString>("rotation");
    // The names in the order in which the files are filled. The body relies on that order when it
    // joins their readings.
    QTest::addColumn<QStringList>("files");
    // About 68 bytes a record after a header of 131: 13 records a file.
    QTest::newRow("by size") << "1k" << QStringList{"out-1.csv", "out-2.csv", "out-3.csv"};
    // The date in the name is that of the readings, not of the day the test runs.
    QTest::newRow("daily") << "daily" << QStringList{"out-2023-11-14.csv", "out-2023-11-15.csv"};
}

void tst_LoggerLab::rotates()
{
    QFETCH(QString, rotation);
    QFETCH(QStringList, files);
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    // 30 readings around midnight UTC, 100 ms apart.
    QStringList script;
    // Starting 1500 ms before midnight puts readings 0 to 14 on 14 November. Reading 15 falls at
    // 1500 - 15 x 100 = 0 ms, exactly midnight, and opens the file of the 15th.
    const qint64 start =
        QDateTime(QDate(2023, 11, 15), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() - 1500;
    for (int i = 0; i < 30; ++i)
        script << reading(QStringLiteral("\"time\": %1, \"offset\": 0, \"value\": %2")
                              .arg(start + 100 * i)
                              .arg(i));
    app.setScript(script);
    const LoggerApp::Result result =
        app.run({"--count", "30", "-o", "out.csv", "--rotate", rotation, "--quiet"});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    // The whole folder is compared, so a stray "out.csv" without a number or date would fail the
    // test as well.
    QCOMPARE(app.workFiles(), files);
    // Each file is complete on its own; together they hold every reading once, in order.
    QStringList values;
    for (const QString &file : files) {
        const QByteArray bytes = fileBytes(app.path(file));
        QVERIFY(bytes.startsWith(csvHeader));
        QVERIFY(bytes.endsWith("\r\n"));
        // The limit of 1024 bytes includes the header. With the sizes given above, (1024 - 131) /
        // 68 allows 13 records, so 30 readings fall into files of 13, 13 and 4.
        if (rotation == "1k")
            QVERIFY(bytes.size() <= 1024);
        for (const QString &line : fileLines(app.path(file)).mid(1))
            values << csvFields(line).value(3);
    }
    QCOMPARE(values.size(), 30);
    // The values are the reading numbers 0 to 29, so a reading lost, doubled or moved at a change
    // of file shows up as a mismatch at its position.
    for (int i = 0; i < 30; ++i)
        QCOMPARE(values[i], QString::number(i));
}

void tst_LoggerLab::linesForTheSystemLog()
{
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    QStringList script = {reading("\"value\": 1")};
    // The pause lies between the two readings and is longer than two heartbeats of 1 s, so at
    // least two are due while the count stands at 1.
    script << "{\"pause\": 2600}" << reading("\"value\": 2");
    app.setScript(script);
    const LoggerApp::Result result =
        app.run({"--count", "2", "-o", "-", "--sqlite", "x.db", "--heartbeat", "1s"});
    QCOMPARE(result.exitCode, 0);
    // "-" is standard output, not a file of that name.
    QVERIFY(result.out.startsWith(csvHeader));
    // The header and two records. Any status line that strayed into standard output would raise
    // the count.
    QCOMPARE(result.out.count('\n'), 3);
    QVERIFY(!QFile::exists(app.path("-")));
    const QStringList err = QString::fromUtf8(result.err).split('\n', Qt::SkipEmptyParts);
    // The run's identifier differs from run to run, so it is read from the database and put into
    // the expected first and last lines.
    const QString run = query(app.path("x.db"), "SELECT run_id FROM runs").value(0).value(0);
    QVERIFY(!run.isEmpty());
    // The four are the opening line, two heartbeats and the closing line.
    QVERIFY2(err.size() >= 4, qPrintable(err.join('\n')));
    QCOMPARE(err.first(), QStringLiteral("logging 'Scripted meter' (run %1) to standard output, "
                                         "x.db")
                              .arg(run));
    // The pattern leaves only the last digit of the seconds open, so the run must take less than
    // ten seconds. The anchors make it cover the whole line.
    QVERIFY(QRegularExpression(QStringLiteral("^logged 2 readings in 0:00:0\\d to standard output, "
                                              "x.db \\(run %1\\)$")
                                   .arg(run))
                .match(err.last())
                .hasMatch());
    // A heartbeat a second while the meter paused.
    for (const QString &line : err.mid(1, err.size() - 2))
        QVERIFY2(line.startsWith("1 readings so far in 0:00:0"), qPrintable(line));
}

// This main function creates a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_LoggerLab)
#include "tst_LoggerLab.moc"
