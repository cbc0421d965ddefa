// SPDX-License-Identifier: GPL-3.0-or-later
// dv215340-log as a process: every field into every sink, signals, alarms, bad input, devices.
#include "LoggerApp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>
#include <QtTest>
#include <csignal>
#include <sqlite3.h>

namespace {

// The order of these fifteen names is a contract for the whole file: allColumns selects in the
// same order, jsonFields looks its keys up in it, and the tests pick fields by position (0 time, 3
// value, 5 text, 6 unit, 12 coupling). A column added or moved here must be added or moved in
// allColumns, in the expected rows and in those indexes too.
const QString csvHeader = QStringLiteral(
    "time,function,range,value,base_unit,text,unit,hold,relative,manual_range,low_battery,overload,"
    "coupling,bottom,bottom_alt");

// Leaves out time_ms and run_id, which the table also has but the CSV does not, so that a row
// compares field for field with a CSV record. Ordering by id keeps row i beside line i of the text
// output.
const char allColumns[] =
    "SELECT time, function, range, value, base_unit, text, unit, hold, relative, "
    "manual_range, low_battery, overload, coupling, bottom, bottom_alt "
    "FROM readings ORDER BY id";

// A JSON Lines record as the CSV fields it must match.
QStringList jsonFields(const QString &line)
{
    // A line that is not a JSON object gives an empty object here, and so fifteen empty fields
    // instead of an error; the comparison with the database row then fails. Keys outside
    // csvHeader, such as run_id and device, are ignored.
    const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
    QStringList fields;
    for (const QString &key : csvFields(csvHeader)) {
        // A key that is absent gives an undefined value, which is neither bool, double nor null,
        // and ends as an empty string in the last branch. Seventeen digits carry a double over
        // without loss; normalised() shortens both sides later.
        const QJsonValue value = object.value(key);
        if (value.isBool())
            fields << (value.toBool() ? "1" : "0");
        else if (value.isDouble())
            fields << QString::number(value.toDouble(), 'g', 17);
        else if (value.isNull())
            fields << QString();
        else
            fields << value.toString();
    }
    return fields;
}

// Brings field 3, the value, to one spelling whichever sink it came from: "5" and SQLite's "5.0"
// both become "5", and an empty CSV field and the database's "NULL" both become empty. Lists of
// three fields or fewer come back unchanged.
QStringList normalised(QStringList fields)
{
    // Numbers compared as numbers, to the 15 digits that SQLite's text form keeps.
    if (fields.size() > 3 && !fields[3].isEmpty() && fields[3] != "NULL")
        fields[3] = QString::number(fields[3].toDouble(), 'g', 15);
    else if (fields.size() > 3)
        fields[3].clear();
    return fields;
}

// Takes the bare members of a reading, without braces, and makes one script line of them. Members
// left out are filled in by the scripted meter: everyFieldWritten expects DC V, 6V and V for
// readings that name none of them.
QString reading(const QString &fields)
{
    return QStringLiteral("{\"reading\": {%1}}").arg(fields);
}

// Each number serves as value and as display text. arg() writes a double in its short form with
// six significant digits, so 5.0 becomes "value": 5, "text": "5" and 5.05 stays 5.05; values that
// need more digits would be rounded.
QStringList valueScript(const QList<double> &values)
{
    QStringList script;
    for (double value : values)
        script << reading(QStringLiteral("\"value\": %1, \"text\": \"%1\"").arg(value));
    return script;
}

} // namespace

// Each test builds its own LoggerApp and so starts from its own work files; two runs inside one
// test share them. Tests on SCRIPTED_METER play back the lines given to setScript and can expect
// exact output, while those on METER_PLUGIN use the virtual meter, whose values are not known
// beforehand, and check only relations between the outputs. A slot ending in _data fills the table
// from which Qt Test runs the slot of the same name once per row.
class tst_LoggerRun : public QObject
{
    Q_OBJECT

private slots:
    void realMeterIntoEverySink_data();
    void realMeterIntoEverySink();
    void everyFieldWritten_data();
    void everyFieldWritten();
    void killedMidRun();
    void terminatedWithStatistics();
    void usr1WithoutStatistics();
    void alarms_data();
    void alarms();
    void badInput_data();
    void badInput();
    void deviceVanishes_data();
    void deviceVanishes();
    void listCommandsAndOptions();
    void appendsWithoutSecondHeader();
    void virtualMeterOnlyWhenAsked();
    void statusLineOnTerminal_data();
    void statusLineOnTerminal();
};

void tst_LoggerRun::realMeterIntoEverySink_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("jsonl") << "jsonl";
}

void tst_LoggerRun::realMeterIntoEverySink()
{
    QFETCH(QString, format);
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    // Without this variable or --simulate the plugin offers no virtual meter, as
    // virtualMeterOnlyWhenAsked checks.
    app.environment().insert("DV215340_SIMULATION", "fast");
    const int count = 40;
    const LoggerApp::Result result = app.run({"--count", QString::number(count), "--format", format,
                                              "--output", "out", "--sqlite", "out.db", "--quiet"});
    QVERIFY2(result.finished, result.err.constData());
    QCOMPARE(result.exitCode, 0);
    // With --quiet a run without trouble leaves standard error completely empty, so any stray
    // message or Qt warning fails the test.
    QCOMPARE(result.err, QByteArray());

    QStringList lines = fileLines(app.path("out"));
    // Takes the header off, so that from here on lines holds records only and index i means the
    // same reading in both formats and in the database.
    if (format == "csv")
        QCOMPARE(lines.takeFirst(), csvHeader);
    QCOMPARE(lines.size(), count);
    const QList<QStringList> rows = query(app.path("out.db"), allColumns);
    QCOMPARE(rows.size(), count);
    // Asks for exactly three digits of milliseconds and a numeric offset, so a time ending in "Z"
    // or one without an offset does not match.
    static const QRegularExpression isoTime(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$");
    for (int i = 0; i < count; ++i) {
        const QStringList fields = format == "csv" ? csvFields(lines[i]) : jsonFields(lines[i]);
        QCOMPARE(normalised(fields), normalised(rows[i]));
        QVERIFY2(isoTime.match(fields[0]).hasMatch(), qPrintable(fields[0]));
        QCOMPARE(fields[1], QString("DC V"));
        // The value is in the base unit and the text in the displayed unit, so they agree only
        // because both units are V here. With mV on display, a text of 500 would stand beside a
        // value of 0.5.
        QCOMPARE(fields[3].toDouble(), fields[5].toDouble());
        QCOMPARE(fields[4], QString("V"));
        QCOMPARE(fields[6], QString("V"));
        QCOMPARE(fields[12], QString("DC"));
        // Times are compared as text. That gives their order in time because every part has a
        // fixed width and the offset stays the same within the run.
        if (i > 0)
            QVERIFY(rows[i - 1][0] <= rows[i][0]);
    }
    QCOMPARE(query(app.path("out.db"), "PRAGMA integrity_check"), QList<QStringList>{{"ok"}});
}

void tst_LoggerRun::everyFieldWritten_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("jsonl") << "jsonl";
}

void tst_LoggerRun::everyFieldWritten()
{
    QFETCH(QString, format);
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    // The offset is in seconds and moves only the local time: 1700000000123 ms is 22:13:20.123
    // UTC, written 23:13:20.123+01:00 with 3600 and, 100 ms later, 17:43:20.223-04:30 with -16200.
    // Infinities are given as strings because JSON has no number for them. The empty coupling is
    // written out because leaving it out gives DC, as the third reading shows.
    app.setScript({
        reading("\"time\": 1700000000123, \"offset\": 3600, \"value\": 5.012, \"text\": "
                "\"5.012\", \"unit\": \"V\", \"range\": \"6V\", \"function\": \"DC V\", "
                "\"coupling\": \"DC\""),
        reading("\"time\": 1700000000223, \"offset\": -16200, \"value\": \"inf\", \"text\": "
                "\" OL\", \"unit\": \"MΩ\", \"range\": \"60MΩ\", \"function\": \"Ω\", "
                "\"overload\": true, \"manual_range\": true, \"coupling\": \"\""),
        reading("\"time\": 1700000000323, \"offset\": 0, \"value\": \"-inf\", \"text\": \"-OL\", "
                "\"overload\": true, \"hold\": true, \"relative\": true, \"low_battery\": true"),
        reading("\"time\": 1700000000423, \"offset\": 0, \"value\": -0.25, \"text\": \"-0.250\", "
                "\"bottom\": \"MAX, \\\"peak\\\"\", \"bottom_alt\": \"APO\\nx\", "
                "\"coupling\": \"AC+DC\""),
    });
    const LoggerApp::Result result =
        app.run({"--count", "4", "--format", format, "--output", "out", "--sqlite", "out.db"});
    QCOMPARE(result.exitCode, 0);

    // An infinite value becomes an empty field, while its text keeps even the leading space of "
    // OL". Quotes inside a field are doubled, and the line break in bottom_alt stays a real one
    // inside quotes, so the fourth record takes up two entries of this list.
    const QStringList expectedCsv = {
        csvHeader,
        "2023-11-14T23:13:20.123+01:00,DC V,6V,5.012,V,5.012,V,0,0,0,0,0,DC,,",
        "2023-11-14T17:43:20.223-04:30,Ω,60MΩ,,Ω, OL,MΩ,0,0,1,0,1,,,",
        "2023-11-14T22:13:20.323+00:00,DC V,6V,,V,-OL,V,1,1,0,1,1,DC,,",
        "2023-11-14T22:13:20.423+00:00,DC V,6V,-0.25,V,-0.250,V,0,0,0,0,0,AC+DC,"
        "\"MAX, \"\"peak\"\"\",\"APO",
        "x\"",
    };
    // Whole lines are compared, so the order of the keys is checked as well. An infinite value is
    // null here, and the line break is escaped as \n, which keeps one record on one line.
    const QStringList expectedJson = {
        R"({"time":"2023-11-14T23:13:20.123+01:00","function":"DC V","range":"6V","value":5.012,"base_unit":"V","text":"5.012","unit":"V","hold":false,"relative":false,"manual_range":false,"low_battery":false,"overload":false,"coupling":"DC","bottom":"","bottom_alt":""})",
        R"({"time":"2023-11-14T17:43:20.223-04:30","function":"Ω","range":"60MΩ","value":null,"base_unit":"Ω","text":" OL","unit":"MΩ","hold":false,"relative":false,"manual_range":true,"low_battery":false,"overload":true,"coupling":"","bottom":"","bottom_alt":""})",
        R"({"time":"2023-11-14T22:13:20.323+00:00","function":"DC V","range":"6V","value":null,"base_unit":"V","text":"-OL","unit":"V","hold":true,"relative":true,"manual_range":false,"low_battery":true,"overload":true,"coupling":"DC","bottom":"","bottom_alt":""})",
        R"({"time":"2023-11-14T22:13:20.423+00:00","function":"DC V","range":"6V","value":-0.25,"base_unit":"V","text":"-0.250","unit":"V","hold":false,"relative":false,"manual_range":false,"low_battery":false,"overload":false,"coupling":"AC+DC","bottom":"MAX, \"peak\"","bottom_alt":"APO\nx"})",
    };
    // The run's id is new every time; each JSON object ends with it and the device's path.
    const QList<QStringList> runs = query(
        app.path("out.db"), "SELECT run_id, program, device, simulated, ended_cleanly FROM runs");
    // Stops the test before runs[0] is used, in case the table is empty.
    QCOMPARE(runs.size(), 1);
    // Skips the run_id, which cannot be known beforehand. The last two fields say that the run was
    // not simulated and that it ended cleanly.
    QCOMPARE(runs[0].mid(1), QStringList({"dv215340-log", "/dev/scripted0", "0", "1"}));
    // A text that is not a UUID parses to the null UUID, which has no version, so this check also
    // catches an empty or malformed id.
    QVERIFY(QUuid::fromString(runs[0][0]).version() == QUuid::Random);
    QStringList json = expectedJson;
    // Inserting at size() - 1 puts the two members in front of the closing brace:
    // ..."bottom_alt":""} becomes ..."bottom_alt":"","run_id":"...","device":"/dev/scripted0"}.
    for (QString &line : json)
        line.insert(
            line.size() - 1,
            QStringLiteral(",\"run_id\":\"%1\",\"device\":\"/dev/scripted0\"").arg(runs[0][0]));
    QCOMPARE(fileLines(app.path("out")), format == "csv" ? expectedCsv : json);
    // One distinct value, equal to the id in runs, means that all four readings point to that run.
    QCOMPARE(query(app.path("out.db"), "SELECT DISTINCT run_id FROM readings"),
             QList<QStringList>{{runs[0][0]}});

    // These rows are compared without normalised(), so "NULL" for a value that is not finite stays
    // distinct from the empty strings of coupling, bottom and bottom_alt.
    const QList<QStringList> expectedRows = {
        {"2023-11-14T23:13:20.123+01:00", "DC V", "6V", "5.012", "V", "5.012", "V", "0", "0", "0",
         "0", "0", "DC", "", ""},
        {"2023-11-14T17:43:20.223-04:30", "Ω", "60MΩ", "NULL", "Ω", " OL", "MΩ", "0", "0", "1", "0",
         "1", "", "", ""},
        {"2023-11-14T22:13:20.323+00:00", "DC V", "6V", "NULL", "V", "-OL", "V", "1", "1", "0", "1",
         "1", "DC", "", ""},
        {"2023-11-14T22:13:20.423+00:00", "DC V", "6V", "-0.25", "V", "-0.250", "V", "0", "0", "0",
         "0", "0", "AC+DC", "MAX, \"peak\"", "APO\nx"},
    };
    QCOMPARE(query(app.path("out.db"), allColumns), expectedRows);
    // query() returns everything as text, so only typeof() tells a number from a number stored as
    // a string. Reading 1 is used because its value is finite; the value of readings 2 and 3 is
    // NULL.
    QCOMPARE(query(app.path("out.db"), "SELECT typeof(value), typeof(time_ms), typeof(hold) "
                                       "FROM readings WHERE id = 1"),
             QList<QStringList>({{"real", "integer", "integer"}}));
    // time_ms is the moment itself and does not contain the offset of 3600 seconds that shows in
    // the text of the time column.
    QCOMPARE(query(app.path("out.db"), "SELECT time_ms FROM readings WHERE id = 1"),
             QList<QStringList>{{"1700000000123"}});
}

void tst_LoggerRun::killedMidRun()
{
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "fast");
    QProcess logger;
    app.start(&logger, {"--output", "out.csv", "--sqlite", "out.db", "--sync-ms", "100"});
    QVERIFY(logger.waitForStarted());
    // The result is only kept here and checked after the kill, because a failing QVERIFY returns
    // from the test at once.
    const bool enough = waitForLines(app.path("out.csv"), 20, 30000);
    // Past a sync of the database as well: readings are in it.
    QTRY_VERIFY_WITH_TIMEOUT(
        !query(app.path("out.db"), "SELECT id FROM readings LIMIT 1").isEmpty(), 30000);
    ::kill(pid_t(logger.processId()), SIGKILL);
    // The files are read only after the process is gone, so they can no longer change between one
    // check and the next.
    QVERIFY(logger.waitForFinished(10000));
    QVERIFY(enough);

    QFile csv(app.path("out.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // SIGKILL cannot be handled, so nothing was finished on the way out. The file must therefore
    // end with a whole record at whatever moment the kill came.
    QVERIFY(bytes.endsWith("\r\n"));
    const QStringList lines = fileLines(app.path("out.csv"));
    QCOMPARE(lines.first(), csvHeader);
    for (const QString &line : lines)
        QCOMPARE(csvFields(line).size(), 15);

    // Opening the database after the kill is also where SQLite undoes an unfinished transaction;
    // the result must be a sound file.
    QCOMPARE(query(app.path("out.db"), "PRAGMA integrity_check"), QList<QStringList>{{"ok"}});
    const QList<QStringList> rows = query(app.path("out.db"), allColumns);
    QVERIFY(!rows.isEmpty());
    // The database may be behind the CSV file but not ahead of it. The 1 is the header: 21 lines
    // are 20 readings, so at most 20 rows, and row i belongs to lines[i + 1].
    QVERIFY(rows.size() <= lines.size() - 1);
    // What the database holds is the file's beginning, reading for reading.
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(normalised(rows[i]), normalised(csvFields(lines[i + 1])));
}

void tst_LoggerRun::terminatedWithStatistics()
{
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "fast");
    QProcess logger;
    // --quiet keeps other messages off standard error, so that the tables of --stats are all that
    // is expected there.
    app.start(&logger, {"--output", "out.csv", "--stats", "--quiet"});
    QVERIFY(logger.waitForStarted());
    QVERIFY(waitForLines(app.path("out.csv"), 10, 30000));
    // SIGUSR1 prints the table and the run goes on.
    ::kill(pid_t(logger.processId()), SIGUSR1);
    QByteArray shown;
    // The table may arrive in several pieces, so each try adds what has come to shown and searches
    // the whole. The line break before "DC V " makes it match the start of a row and not some text
    // within a line.
    QTRY_VERIFY_WITH_TIMEOUT((shown += logger.readAllStandardError()).contains("\nDC V "), 10000);
    QVERIFY(shown.startsWith("function"));
    QCOMPARE(logger.state(), QProcess::Running);
    ::kill(pid_t(logger.processId()), SIGTERM);
    QVERIFY(logger.waitForFinished(30000));
    QCOMPARE(logger.exitStatus(), QProcess::NormalExit);
    QCOMPARE(logger.exitCode(), 0);

    // Counted after the process has ended, without the header, so that the number can be compared
    // with the final table.
    const int records = fileLines(app.path("out.csv")).size() - 1;
    // The tries above have already read the table that SIGUSR1 asked for; what is read here is the
    // one printed when SIGTERM ended the run.
    const QStringList err = QString::fromUtf8(logger.readAllStandardError()).split('\n');
    // Splitting empty output still gives one empty element, so two are required before err[1] is
    // used.
    QVERIFY2(err.size() >= 2, qPrintable(err.join('\n')));
    QVERIFY(err[0].startsWith("function"));
    // Columns are split at two or more spaces, because single spaces occur inside a cell: "DC V"
    // and a figure with its unit must stay whole.
    const QStringList row = err[1].split(QRegularExpression("\\s{2,}"));
    QCOMPARE(row.value(0), QString("DC V"));
    QCOMPARE(row.value(1), QString("V"));
    QCOMPARE(row.value(2).toInt(), records);
    // The virtual meter shows a few volts: no prefix.
    for (int column : {3, 4, 5})
        QVERIFY2(row.value(column).endsWith(" V"), qPrintable(row.value(column)));
    // Takes the part before the first space as a number, so "5.012 V" gives 5.012.
    auto number = [&row](int column) { return row.value(column).section(' ', 0, 0).toDouble(); };
    // Column 3 holds the lowest figure, column 4 the highest, and column 5 must lie between them.
    QVERIFY(number(3) <= number(5));
    QVERIFY(number(5) <= number(4));
}

void tst_LoggerRun::usr1WithoutStatistics()
{
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "fast");
    QProcess logger;
    app.start(&logger, {"--output", "out.csv", "--quiet"});
    QVERIFY(logger.waitForStarted());
    QVERIFY(waitForLines(app.path("out.csv"), 10, 30000));
    // Without --stats there is no table to print, but the signal must not end the run.
    ::kill(pid_t(logger.processId()), SIGUSR1);
    // Counted after the signal was sent; ten lines more than this show that readings are still
    // being written. The default action of SIGUSR1 would have ended the process.
    const int before = fileLines(app.path("out.csv")).size();
    QVERIFY(waitForLines(app.path("out.csv"), before + 10, 30000));
    QCOMPARE(logger.state(), QProcess::Running);
    // The pipe hands the signals over in order: the run ends after SIGUSR1 was handled.
    ::kill(pid_t(logger.processId()), SIGTERM);
    QVERIFY(logger.waitForFinished(30000));
    QCOMPARE(logger.exitStatus(), QProcess::NormalExit);
    QCOMPARE(logger.exitCode(), 0);
    // Neither the signal nor the end of the run may print anything when --quiet is given without
    // --stats.
    QCOMPARE(logger.readAllStandardError(), QByteArray());
}

void tst_LoggerRun::alarms_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("exitCode");

    // Above 5.1 reports at 5.2, stays silent at 5.3 because the value is still beyond, is ready
    // again after 5.0 and reports the second 5.2. Below 4.9 reports at 4.8 and not at 4.7. That
    // makes three reports, and exit code 3 says that an alarm was raised.
    QTest::newRow("one report per crossing")
        << QList<double>{5.0, 5.2, 5.3, 5.0, 5.2, 4.8, 4.7, 5.0}
        << QStringList{"above 5.1", "below 4.9"}
        << QStringList{"alarm above 5.1: 5.2 V", "alarm above 5.1: 5.2 V", "alarm below 4.9: 4.8 V"}
        << 3;
    // There is no earlier reading to cross from, yet the first one counts as a crossing; 6.1 is
    // then still beyond and gives no second report.
    QTest::newRow("first reading already beyond")
        << QList<double>{6.0, 6.1} << QStringList{"above 5"} << QStringList{"alarm above 5: 6 V"}
        << 3;
    // The second rule also shows that capitals and extra spaces in a rule are accepted: a refused
    // rule would end with exit code 2 instead of 0.
    QTest::newRow("no crossing") << QList<double>{5.0, 5.05, 4.95}
                                 << QStringList{"above 5.1", "BELOW  4.9"} << QStringList{} << 0;
}

void tst_LoggerRun::alarms()
{
    QFETCH(QList<double>, values);
    QFETCH(QStringList, rules);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    app.setScript(valueScript(values));
    QStringList arguments = {"--count", QString::number(values.size()), "--output", "out.csv",
                             "--quiet"};
    for (const QString &rule : rules)
        arguments << "--alarm" << rule;
    const LoggerApp::Result result = app.run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QStringList reports = QString::fromUtf8(result.err).split('\n', Qt::SkipEmptyParts);
    // Cuts each report at " at ", since what follows differs from run to run.
    for (QString &line : reports)
        line = line.section(" at ", 0, 0);
    QCOMPARE(reports, expected);
    // An alarm neither ends the run nor costs a reading: every value is in the file, plus the
    // header.
    QCOMPARE(fileLines(app.path("out.csv")).size(), values.size() + 1);
}

void tst_LoggerRun::badInput_data()
{
    // Each row gives the devices that the scripted meter offers, the arguments, and a part of the
    // error message that must appear.
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QStringList one = {"Meter A"};
    const QStringList two = {"Meter A", "Meter B"};
    QTest::newRow("unknown option") << one << QStringList{"--colour"} << "Unknown option 'colour'";
    QTest::newRow("stray argument") << one << QStringList{"out.csv"} << "unexpected argument";
    QTest::newRow("duration without unit")
        << one << QStringList{"--duration", "90"} << "bad duration '90'";
    QTest::newRow("duration zero") << one << QStringList{"--duration", "0s"} << "bad duration";
    QTest::newRow("duration unit unknown")
        << one << QStringList{"--duration", "3w"} << "bad duration";
    // 999999999999999 days are about 8.64e19 seconds, beyond the 9.22e18 that a signed 64-bit
    // number can hold, so this must be refused and not wrap round to some other duration.
    QTest::newRow("duration too long")
        << one << QStringList{"--duration", "999999999999999d"} << "bad duration";
    QTest::newRow("count zero") << one << QStringList{"--count", "0"} << "bad count '0'";
    QTest::newRow("count negative") << one << QStringList{"--count", "-5"} << "bad count";
    QTest::newRow("count not a number") << one << QStringList{"--count", "ten"} << "bad count";
    QTest::newRow("url scheme") << one << QStringList{"--mqtt", "http://127.0.0.1/lab"}
                                << "bad broker address";
    // Ports end at 65535.
    QTest::newRow("url port") << one << QStringList{"--mqtt", "mqtt://127.0.0.1:70000/lab"}
                              << "bad broker address";
    QTest::newRow("url without prefix")
        << one << QStringList{"--mqtt", "mqtt://127.0.0.1/"} << "bad broker address";
    // "#" is a wildcard for subscribing; MQTT does not allow it in a topic that is published to.
    QTest::newRow("url wildcard") << one << QStringList{"--mqtt", "mqtt://127.0.0.1/lab/#"}
                                  << "bad broker address";
    // QoS 2 exists in MQTT, but the logger does not accept it.
    QTest::newRow("qos") << one << QStringList{"--mqtt-qos", "2"} << "bad MQTT QoS";
    QTest::newRow("format") << one << QStringList{"--format", "xml"} << "bad format 'xml'";
    QTest::newRow("command") << one << QStringList{"--command", "reboot"}
                             << "unknown command 'reboot'";
    QTest::newRow("alarm") << one << QStringList{"--alarm", "over 5"} << "bad alarm 'over 5'";
    QTest::newRow("output unwritable")
        << one << QStringList{"--output", "missing/out.csv"} << "cannot write 'missing/out.csv'";
    QTest::newRow("output is a folder") << one << QStringList{"--output", "."} << "cannot write";
    QTest::newRow("database unwritable")
        << one << QStringList{"--sqlite", "missing/out.db"} << "cannot open database";
    // Devices are numbered from 1, so 3 is a proper number that finds no device, while the 0 of
    // the next row is already refused as a number. The two have different messages.
    QTest::newRow("device out of range") << two << QStringList{"--device", "3", "-o", "out.csv"}
                                         << "no device 3: there are 2 devices";
    QTest::newRow("device zero") << two << QStringList{"--device", "0"} << "bad device number";
    QTest::newRow("several devices")
        << two << QStringList{"-o", "out.csv"} << "2 devices found; choose one with --device N";
    // Both sinks are named so that the comparison of the work files in badInput shows that neither
    // is created when there is nothing to log.
    QTest::newRow("no device") << QStringList{} << QStringList{"-o", "out.csv", "--sqlite", "d.db"}
                               << "no device found";
    QTest::newRow("alarm in an unknown unit")
        << one << QStringList{"--alarm", "above 5 furlongs"} << "bad alarm";
    QTest::newRow("hysteresis of another unit")
        << one << QStringList{"--alarm", "above 5V", "--alarm-hysteresis", "1mA"}
        << "hysteresis '1mA' belongs to no alarm";
    // 0.1V and 200mV are written differently but both belong to V, so the second is a duplicate.
    // The message names the base unit, not the mV that was typed.
    QTest::newRow("two hystereses of one unit")
        << one << QStringList{"--alarm", "above 5V",           "--alarm-hysteresis",
                              "0.1V",    "--alarm-hysteresis", "200mV"}
        << "hysteresis '200mV': a hysteresis for V was given already";
    QTest::newRow("two hystereses without a unit")
        << one << QStringList{"--alarm", "above 5V",           "--alarm-hysteresis",
                              "0.1",     "--alarm-hysteresis", "0.2"}
        << "hysteresis '0.2': a hysteresis without a unit was given already";
    QTest::newRow("rotation") << one << QStringList{"-o", "out.csv", "--rotate", "hourly"}
                              << "bad rotation 'hourly'";
    // No -o is given, so the readings would go to standard output, which cannot be rotated.
    QTest::newRow("rotation of standard output")
        << one << QStringList{"--rotate", "daily"} << "--rotate needs an output file";
    QTest::newRow("heartbeat") << one << QStringList{"--heartbeat", "10"} << "bad duration '10'";
    QTest::newRow("list without devices")
        << QStringList{} << QStringList{"--list"} << "no device found";
}

void tst_LoggerRun::badInput()
{
    QFETCH(QStringList, devices);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    // The device list is built with QJsonDocument, so names are escaped properly and an empty list
    // becomes {"devices":[]}, a meter program that finds nothing.
    app.setScript({QString::fromUtf8(
                       QJsonDocument(QJsonObject{{"devices", QJsonArray::fromStringList(devices)}})
                           .toJson(QJsonDocument::Compact)),
                   reading("\"value\": 1")});
    // Taken before the run, so that the comparison at the end shows that a refused command line
    // leaves no new file behind.
    const QStringList before = app.workFiles();
    const LoggerApp::Result result = app.run(arguments);
    QCOMPARE(result.exitCode, 2);
    // The refusal must come before anything is written, even a CSV header, so that a program
    // reading the output gets nothing.
    QCOMPARE(result.out, QByteArray());
    const QString err = QString::fromUtf8(result.err);
    QVERIFY2(err.startsWith("dv215340-log: ") && err.contains(message), qPrintable(err));
    // Exactly one line break: the error is a single line, without a usage text after it.
    QCOMPARE(err.count('\n'), 1);
    QCOMPARE(app.workFiles(), before);
}

void tst_LoggerRun::deviceVanishes_data()
{
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("run ends") << false;
    QTest::newRow("run waits with --reconnect") << true;
}

void tst_LoggerRun::deviceVanishes()
{
    QFETCH(bool, reconnect);
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    // Three readings, a gap of 700 ms without the device, then two more. With --count 5 the run
    // can reach its count only if it lives through the gap.
    QStringList script = valueScript({1, 2, 3});
    script << "{\"vanish\": true}"
           << "{\"pause\": 700}"
           << "{\"return\": true}" << valueScript({4, 5});
    app.setScript(script);
    QStringList arguments = {"--output", "out.csv", "--count", "5"};
    if (reconnect)
        arguments << "--reconnect";
    const LoggerApp::Result result = app.run(arguments);
    // The loss is reported in both cases; --reconnect changes only whether the run goes on.
    QVERIFY(result.err.contains("is gone"));
    QStringList values;
    for (const QString &line : fileLines(app.path("out.csv")).mid(1))
        values << csvFields(line).value(3);
    if (reconnect) {
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.err.contains("is back"));
        QCOMPARE(values, QStringList({"1", "2", "3", "4", "5"}));
    } else {
        QCOMPARE(result.exitCode, 2);
        // An error during the run is named like one at its start.
        QVERIFY2(result.err.contains("dv215340-log: the device 'Scripted meter' is gone"),
                 result.err.constData());
        QCOMPARE(values, QStringList({"1", "2", "3"}));
    }
}

void tst_LoggerRun::listCommandsAndOptions()
{
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    // 300 ms apart by their time stamps, so that --interval 250 keeps them all. The first
    // shows the function before "select", the next the one after: logging starts there.
    QStringList script = {"{\"devices\": [\"Meter A\", \"Meter B\"]}",
                          reading("\"text\": \"9\", \"function\": \"DC V\"")};
    int at = 0;
    // at++ gives the stamps 0, 300, 600, 900 and 1200 ms after the first, so neighbouring readings
    // are always further apart than the interval of 250.
    for (const char *text : {"1", "1", "2", "2", "1"})
        script << reading(QStringLiteral("\"text\": \"%1\", \"time\": %2, \"function\": \"DC A\"")
                              .arg(text)
                              .arg(1700000000000 + 300 * at++));
    app.setScript(script);
    LoggerApp::Result result = app.run({"--list"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("1\tMeter A\n2\tMeter B\n"));

    result = app.run({"--device", "2", "--command", "select", "--command", "exit-maxmin",
                      "--interval", "250", "--skip-repeat", "--count", "3", "--format", "jsonl"});
    QCOMPARE(result.exitCode, 0);
    QStringList texts;
    for (const QByteArray &line : result.out.split('\n')) {
        if (!line.isEmpty())
            texts << QJsonDocument::fromJson(line).object().value("text").toString();
    }
    // The texts 1, 1, 2, 2, 1 shrink to 1, 2, 1 through --skip-repeat, and --count 3 counts what
    // is left, not what was read. The "9" is absent because it came before the command had taken
    // effect.
    QCOMPARE(texts, QStringList({"1", "2", "1"}));
    const QStringList calls = app.calls();
    QVERIFY(calls.contains("sampleRate 250"));
    QVERIFY(calls.contains("skipRepeat 1"));
    const int opened = calls.indexOf("open Meter B");
    // indexOf gives -1 when nothing is found, and the mid() below would then look at the start of
    // the list.
    QVERIFY(opened >= 0);
    // The second command goes once a reading showed the first; every reading is looked at
    // until then, and --interval applies from the first logged one.
    QCOMPARE(calls.mid(opened + 1, 3), QStringList({"command 4c", "command 42", "sampleRate 250"}));
    QVERIFY(calls.indexOf("sampleRate 0") < opened);
}

void tst_LoggerRun::appendsWithoutSecondHeader()
{
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    app.setScript(valueScript({1, 2}));
    QCOMPARE(app.run({"--count", "2", "-o", "out.csv"}).exitCode, 0);
    QCOMPARE(app.run({"--count", "2", "-o", "out.csv"}).exitCode, 0);
    const QStringList lines = fileLines(app.path("out.csv"));
    // One header and two readings from each of the two runs.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.count(csvHeader), 1);
    // An empty file that is already there gets the header too.
    QFile empty(app.path("empty.csv"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QCOMPARE(app.run({"--count", "1", "-o", "empty.csv"}).exitCode, 0);
    // value(0) gives an empty string for a file without lines, so a header that was not written
    // fails the comparison instead of an index check.
    QCOMPARE(fileLines(app.path("empty.csv")).value(0), csvHeader);
}

void tst_LoggerRun::virtualMeterOnlyWhenAsked()
{
    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    LoggerApp::Result result = app.run({"--count", "1", "-o", "out.csv"});
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.err.contains("no device found"));
    // A run that finds no device must not leave an empty out.csv behind.
    QVERIFY(app.workFiles().isEmpty());
    result = app.run({"--simulate", "--list"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("1\tVirtual meter (simulation)\n"));
}

void tst_LoggerRun::statusLineOnTerminal_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("toTerminal"); // the readings go to the terminal too
    QTest::newRow("status line") << false << false;
    QTest::newRow("quiet") << true << false;
    QTest::newRow("readings on the terminal") << false << true;
}

void tst_LoggerRun::statusLineOnTerminal()
{
    QFETCH(bool, quiet);
    QFETCH(bool, toTerminal);
    LoggerApp app(QStringLiteral(SCRIPTED_METER));
    QVERIFY(app.isValid());
    QStringList script = valueScript({1, 2});
    // The pause leaves time for the status line to be drawn while two readings are logged, which
    // is where the "2 readings" looked for below comes from.
    script << "{\"pause\": 700}" << valueScript({3});
    app.setScript(script);
    // script(1) gives the logger a terminal of its own; what it shows comes back on our stdout.
    QProcess terminal;
    // script passes this text to a shell, so the quotes keep a program path with spaces in one
    // piece.
    QString command =
        QString("'%1' --count 3 -o %2").arg(app.executable(), toTerminal ? "-" : "out.csv");
    if (quiet)
        command += " --quiet";
    terminal.setProcessEnvironment(app.environment());
    // out.csv is a relative name in the command; this makes it land where app.path() looks for it.
    terminal.setWorkingDirectory(QFileInfo(app.path("out.csv")).path());
    // -q leaves out script's own messages, -e passes on the exit code of the logger, which is
    // checked below, and -c gives the command. /dev/null takes the recording that script would
    // otherwise write to a file.
    terminal.start("script", {"-qec", command, "/dev/null"});
    QVERIFY(terminal.waitForFinished(30000));
    QCOMPARE(terminal.exitCode(), 0);
    const QByteArray shown = terminal.readAllStandardOutput();
    // Drawn between the readings, the status line would break their lines apart.
    QCOMPARE(shown.contains("\r\033[K"), !quiet && !toTerminal);
    QCOMPARE(shown.contains("2 readings"), !quiet && !toTerminal);
    if (toTerminal) {
        QVERIFY(shown.contains("logging 'Scripted meter'"));
        QVERIFY(shown.contains("logged 3 readings"));
        // Function and range stand side by side in each CSV record, so three unbroken matches mean
        // three whole records; the header does not contain this text.
        QCOMPARE(shown.count("DC V,6V,"), 3);
    } else {
        // The header and three readings.
        QCOMPARE(fileLines(app.path("out.csv")).size(), 4);
    }
}

// Runs the tests on a QCoreApplication, so no display is needed. The .moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_LoggerRun)
#include "tst_LoggerRun.moc"
