// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings opened into the window: the logger's CSV, JSON Lines and SQLite files and the
// window's own journals, from the Import action, the command line and a drop; foreign and
// damaged files, bad records, the question before the table is replaced, and Cancel.
#include "ChartLine.h"
#include "DMMChart.h"
#include "DataModel.h"
#include "FakeMeterControl.h"
#include "JournalFixture.h"
#include "JournalFolder.h"
#include "JournalWriter.h"
#include "LoggerApp.h"
#include "ReadingFormat.h"
#include "RunInfo.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QtTest>
#include <memory>
#include <sqlite3.h>
#include <thread>

namespace {

// What the table shows of a row, as a file keeps it: time, function, range, text, unit.
using Cells = QStringList;

// Nothing is converted: "2026-01-02T03:04:05.678+01:00" becomes "2026-01-02 03:04:05", as its
// first 19 characters end with the seconds. Milliseconds and offset are dropped.
QString tableTime(const QString &isoTime)
{
    // The wall-clock time where it was recorded: the ISO text's date and time.
    return isoTime.left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
}

// Fields are found by their name in the header line, so the order of the columns doesn't matter.
// The file must have at least that line, as takeFirst() needs one.
QList<Cells> csvCells(const QString &fileName)
{
    QStringList lines = fileLines(fileName);
    const QStringList header = lines.takeFirst().split(',');
    QList<Cells> rows;
    for (const QString &line : lines) {
        // The meter's texts hold no comma or quote, so the logger wrote no quoted fields.
        const QStringList fields = line.split(',');
        // An unknown name gives index -1, for which value() returns an empty text; the comparison
        // with the table then fails instead of the lookup.
        auto field = [&](const char *name) { return fields.value(header.indexOf(name)); };
        rows << Cells{tableTime(field("time")), field("function"), field("range"), field("text"),
                      field("unit")};
    }
    return rows;
}

// Every line is parsed as an object of its own. A missing key, or a value that is no string, turns
// into an empty cell.
QList<Cells> jsonCells(const QString &fileName)
{
    QList<Cells> rows;
    for (const QString &line : fileLines(fileName)) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        rows << Cells{tableTime(object["time"].toString()), object["function"].toString(),
                      object["range"].toString(), object["text"].toString(),
                      object["unit"].toString()};
    }
    return rows;
}

// Reads the logger's database through SQLite directly, so the expected cells don't depend on the
// window's own import. Ordering by id fixes the row order, which SQL otherwise leaves open. If the
// query can't be prepared the loop ends at once and the list stays empty, which loggerFiles
// rejects by asking for at least 250 rows.
QList<Cells> databaseCells(const QString &fileName)
{
    QList<Cells> rows;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT time, function, range, text, unit FROM readings ORDER BY id", -1,
                       &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        Cells cells;
        // SQLite's text pointer is good only until the next step, and fromUtf8() copies it before
        // that. A NULL column becomes an empty cell.
        for (int column = 0; column < 5; ++column)
            cells << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
        cells[0] = tableTime(cells[0]);
        rows << cells;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// Starts at column 1 because column 0 is the row number, which the files' cells don't have.
// Columns 1 to 5 come in the order of Cells, so lists from here and from the file readers compare
// directly.
QList<Cells> tableCells(Widget &window)
{
    QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();
    QList<Cells> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        Cells cells;
        for (int column = 1; column < 6; ++column)
            cells << table->index(row, column).data().toString();
        rows << cells;
    }
    return rows;
}

int rowCount(Widget &window)
{
    return window.findChild<QTableView *>("tv")->model()->rowCount();
}

// Adds up both charts, so a recording is counted in full whichever of them its readings are
// plotted on.
int chartPoints(Widget &window)
{
    int points = 0;
    for (const char *name : {"chart", "chart2"})
        points += window.findChild<DMMChart *>(name)->lines().first()->pointCount();
    return points;
}

// A failed check returns from this helper only: the test is marked as failed but its next lines
// still run.
void writeFile(const QString &fileName, const QByteArray &data)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
}

} // namespace

// The real logger runs once at the start and leaves a CSV, a database and a JSON Lines file, which
// the tests open in a window of their own. What the window should show is read from the same file
// by csvCells, jsonCells or databaseCells and compared with tableCells. Files that the logger
// wouldn't write, being damaged, foreign or very long, are made by the tests themselves. Message
// boxes and dialogs are modal, so each test arranges the answer before the call that brings them
// up.
class tst_RecordingImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void loggerFiles_data();
    void loggerFiles();
    void journal();
    void importAction();
    void commandLineAndDrop();
    void notARecording_data();
    void notARecording();
    void badRecordsLeftOut();
    void askBeforeReplacing();
    void cancel();
    void longRecording();
    void badLineOfALongCsv_data();
    void badLineOfALongCsv();
    void lockedAndForeign();
    void fileOfMoreThanTwoGibibytes();

private:
    // Kept for the whole run, because the tests ask it for the paths of the files written in
    // initTestCase.
    std::unique_ptr<LoggerApp> m_logger;
    // Shared by the tests and removed with this object, so each test needs file names of its own.
    QTemporaryDir m_files;
};

// Runs once before the first test. If a check fails here, Qt Test runs none of the tests, which
// would have no files to open.
void tst_RecordingImport::initTestCase()
{
    QVERIFY(m_files.isValid());
    m_logger = std::make_unique<LoggerApp>(QStringLiteral(METER_PLUGIN));
    QVERIFY(m_logger->isValid());
    // Has to be set before run(), as a process gets its environment when it starts.
    m_logger->environment().insert("DV215340_SIMULATION", "fast");
    // The virtual meter changes its function on Select: two functions in one file.
    for (const QStringList &arguments :
         {QStringList{"--count", "300", "--format", "csv", "-o", "log.csv", "--sqlite", "log.db",
                      "--quiet"},
          QStringList{"--count", "250", "--command", "select", "--format", "jsonl", "-o",
                      "log.jsonl", "--quiet"}}) {
        // The first run writes the CSV and the database together, 300 readings each; the second
        // writes 250 as JSON Lines. That makes 250 the lower bound in loggerFiles.
        const LoggerApp::Result result = m_logger->run(arguments);
        QVERIFY2(result.finished && result.exitCode == 0, result.err.constData());
    }
}

// Runs before each test and each data row, so that no window starts with options or journals left
// by an earlier one. It also means that the journals listed in a test are its own.
void tst_RecordingImport::init()
{
    QFile::remove(QCoreApplication::applicationDirPath() + "/options.xml");
    fake()->reset();
    clearJournals();
}

void tst_RecordingImport::loggerFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("CSV") << "log.csv";
    QTest::newRow("JSON Lines") << "log.jsonl";
    QTest::newRow("SQLite") << "log.db";
}

void tst_RecordingImport::loggerFiles()
{
    QFETCH(QString, file);
    const QString fileName = m_logger->path(file);
    const QList<Cells> expected = file.endsWith(".csv")     ? csvCells(fileName)
                                  : file.endsWith(".jsonl") ? jsonCells(fileName)
                                                            : databaseCells(fileName);
    // Without this an empty list would match a window that had opened nothing.
    QVERIFY(expected.size() >= 250);
    Widget window;
    window.show();
    window.openRecording(fileName);
    QCOMPARE(tableCells(window), expected);
    QCOMPARE(chartPoints(window), expected.size());
    QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();
    // The rows are numbered from 1, so the number in the last row equals the count.
    QCOMPARE(table->index(expected.size() - 1, 0).data().toInt(), expected.size());
    QVERIFY(!window.findChild<DMMChart *>("chart2")->isVisible());
}

void tst_RecordingImport::journal()
{
    // The first window gets a scope of its own, so it is closed and destroyed before its journal
    // is opened. A journal still being written is refused, as lockedAndForeign shows.
    QList<Cells> recorded;
    {
        Widget window;
        window.show();
        // The texts run from "0.000" in steps of a quarter to "4.750".
        for (int i = 0; i < 20; ++i)
            emitReading(QString::number(i * 0.25, 'f', 3));
        QTRY_COMPARE(rowCount(window), 20);
        recorded = tableCells(window);
        window.close();
    }
    const QString journal = journalFiles().last();
    Widget window;
    window.show();
    window.openRecording(journal);
    QCOMPARE(tableCells(window), recorded);
    QCOMPARE(chartPoints(window), 20);
}

void tst_RecordingImport::importAction()
{
    Widget window;
    window.show();
    auto *action = window.findChild<QAction *>("actionImport");
    auto *toolbar = window.findChild<QToolBar *>("tbRecord");
    const QList<QAction *> actions = toolbar->actions();
    // Import must come directly after Export in the toolbar.
    QVERIFY(actions.indexOf(action) ==
            actions.indexOf(window.findChild<QAction *>("actionExport")) + 1);
    answerNextFileDialog(m_logger->path("log.csv"));
    action->trigger();
    QCOMPARE(tableCells(window), csvCells(m_logger->path("log.csv")));
    // Cancelled: nothing changes.
    answerNextFileDialog(QString());
    action->trigger();
    QCOMPARE(tableCells(window), csvCells(m_logger->path("log.csv")));
}

void tst_RecordingImport::commandLineAndDrop()
{
    const QList<Cells> csv = csvCells(m_logger->path("log.csv"));
    Widget window;
    // Named before the window is shown, as main does with the command line.
    window.openRecording(m_logger->path("log.csv"));
    window.show();
    QTRY_COMPARE(rowCount(window), csv.size());
    QCOMPARE(tableCells(window), csv);

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(m_logger->path("log.db"))});
    // Both events keep only a pointer to the MIME data, which must live until they have been
    // delivered.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QString question;
    answerNextMessageBox(&question, QMessageBox::Yes);
    QApplication::sendEvent(&window, &drop);
    // The window may take up the drop after the event has returned, so the question is waited for
    // and then the new rows. It is asked because the CSV is still in the table.
    QTRY_VERIFY(!question.isEmpty());
    QTRY_COMPARE(tableCells(window), databaseCells(m_logger->path("log.db")));
}

void tst_RecordingImport::notARecording_data()
{
    QTest::addColumn<QByteArray>("contents");
    // The expected message also selects how the file is prepared: "damaged" and "cannot be opened"
    // don't use the contents column.
    QTest::addColumn<QString>("message");
    QTest::newRow("text") << QByteArray("Dear diary,\nnothing measured today.\n")
                          << "is not a recording";
    QTest::newRow("CSV of something else")
        << QByteArray("name,price\napple,3\n") << "is not a recording";
    QTest::newRow("empty") << QByteArray() << "is not a recording";
    QTest::newRow("damaged database") << QByteArray() << "damaged";
    QTest::newRow("missing") << QByteArray() << "cannot be opened";
}

void tst_RecordingImport::notARecording()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    // The row's name serves as the file name. For "missing" nothing is ever written under it.
    const QString fileName = m_files.filePath(QTest::currentDataTag());
    if (message == "damaged") {
        // The logger's database with its pages after the first overwritten.
        QFile::remove(fileName);
        QVERIFY(QFile::copy(m_logger->path("log.db"), fileName));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The first 4096 bytes stay whole and with them the header that marks a SQLite file. The
        // import gets as far as the contents and reports damage, not a foreign file.
        QVERIFY(file.seek(4096));
        // Writing the size less 4096 bytes from offset 4096 keeps the file's length.
        QVERIFY(file.write(QByteArray(int(file.size()) - 4096, '\x5A')) > 0);
    } else if (message != "cannot be opened") {
        writeFile(fileName, contents);
    }
    Widget window;
    window.show();
    // Two recorded readings show that a refused file costs nothing. They also show the order: the
    // first message box is the refusal, not the question about replacing them.
    emitReading("1.5");
    emitReading("1.6");
    QTRY_COMPARE(rowCount(window), 2);
    const QList<Cells> before = tableCells(window);
    QString text;
    // The progress dialog is gone by the time the message shows: none can come up over it.
    int progressDialogs = -1;
    onNextModal("QMessageBox", [&](QWidget *modal) {
        progressDialogs = window.findChildren<QProgressDialog *>().size();
        auto *box = static_cast<QMessageBox *>(modal);
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    window.openRecording(fileName);
    QVERIFY2(text.contains(message), qPrintable(text));
    QCOMPARE(progressDialogs, 0);
    QCOMPARE(tableCells(window), before);
    QCOMPARE(chartPoints(window), 2);
}

void tst_RecordingImport::badRecordsLeftOut()
{
    QStringList lines = fileLines(m_logger->path("log.csv"));
    // Index 0 is the header, so this becomes the third data line. All its fields are there, but
    // month 99 and day 99 make no date.
    lines.insert(3, "2026-99-99T00:00:00.000+00:00,DC V,6V,1,V,1,V,0,0,0,0,0,DC,,");
    // A line with a single field. Both bad lines are left out and counted, and the rows around
    // them must equal the untouched file.
    lines.insert(7, "garbage");
    const QString fileName = m_files.filePath("bad.csv");
    writeFile(fileName, lines.join("\r\n").toUtf8() + "\r\n");
    Widget window;
    window.show();
    QString text;
    answerNextMessageBox(&text);
    window.openRecording(fileName);
    QVERIFY2(text.startsWith("2 record"), qPrintable(text));
    QCOMPARE(tableCells(window), csvCells(m_logger->path("log.csv")));
}

void tst_RecordingImport::askBeforeReplacing()
{
    Widget window;
    window.show();
    emitReading("7.0");
    QTRY_COMPARE(rowCount(window), 1);
    QString question;
    answerNextMessageBox(&question, QMessageBox::No);
    window.openRecording(m_logger->path("log.jsonl"));
    // No keeps the single reading and opens nothing; the same call answered with Yes shows the
    // file.
    QCOMPARE(question, QString("Are you sure you want to delete this data?"));
    QCOMPARE(rowCount(window), 1);
    answerNextMessageBox(&question, QMessageBox::Yes);
    window.openRecording(m_logger->path("log.jsonl"));
    QCOMPARE(tableCells(window), jsonCells(m_logger->path("log.jsonl")));
    // The file is looked at, not added to; Start asks before a new recording replaces it.
    emitReading("8.0");
    QCOMPARE(tableCells(window), jsonCells(m_logger->path("log.jsonl")));
    answerNextMessageBox(&question, QMessageBox::Yes);
    // Start lets go of the opened file after the question, so the next reading begins a new
    // recording with one row.
    window.findChild<QAction *>("actionStart")->trigger();
    emitReading("8.5");
    QTRY_COMPARE(rowCount(window), 1);
}

// Opening a named pipe for reading waits until someone opens it for writing, and here that happens
// only in the dialog's handler, after Cancel. The cancelled import must leave the recorded
// reading, its point and no open dialog behind.
void tst_RecordingImport::cancel()
{
    // A pipe holds the reading back until the test has pressed Cancel: the dialog shows for
    // certain, however fast the machine reads.
    const QString pipe = m_files.filePath("pipe.csv");
    QCOMPARE(QProcess::execute("mkfifo", {pipe}), 0);
    QByteArray csv = ReadingFormat::csvHeader();
    Reading reading;
    reading.function = "DC V";
    reading.range = "6V";
    reading.unit = "V";
    reading.baseUnit = "V";
    for (int i = 0; i < 20000; ++i) {
        reading.msecsSinceEpoch = 1797500000000LL + i * 100LL;
        reading.value = i * 0.001;
        reading.valueText = QString::number(reading.value, 'f', 3);
        ReadingFormat::appendCsv(&csv, reading);
    }

    Widget window;
    window.show();
    emitReading("1.5");
    QTRY_COMPARE(rowCount(window), 1);
    const QList<Cells> before = tableCells(window);
    bool sawProgress = false;
    // Declared outside the handler because the thread goes on after the handler has returned.
    std::thread writer;
    onNextModal("QProgressDialog", [&](QWidget *modal) {
        sawProgress = true;
        modal->findChild<QPushButton *>()->click();
        writer = std::thread([&] {
            QFile file(pipe);
            if (file.open(QIODevice::WriteOnly))
                file.write(csv);
        });
    });
    window.openRecording(pipe);
    // Without the dialog no thread was started and there is nothing to join. A started one must be
    // joined before it goes out of scope, or the program is terminated.
    if (writer.joinable())
        writer.join();
    QVERIFY(sawProgress);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(tableCells(window), before);
    QCOMPARE(chartPoints(window), 1);
}

void tst_RecordingImport::longRecording()
{
    // Long enough to be read in parts and shown in slices: every row in its place, the slices
    // in order, and the progress there until the last is shown.
    const int count = DataModel::rowsPerSlice + 1;
    QByteArray csv = ReadingFormat::csvHeader();
    Reading reading;
    reading.function = "Ohm";
    reading.range = "600kΩ";
    reading.unit = "kΩ";
    reading.baseUnit = "Ω";
    // The readings carry an offset of three hours west. The points are compared in milliseconds
    // since the epoch, which the offset must not shift.
    reading.utcOffsetSeconds = -3 * 3600;
    for (int i = 0; i < count; ++i) {
        reading.msecsSinceEpoch = 1797500000000LL + i * 1000LL;
        reading.value = i * 10.0;
        reading.valueText = QString::number(i);
        ReadingFormat::appendCsv(&csv, reading);
    }
    const QString fileName = m_files.filePath("long.csv");
    writeFile(fileName, csv);
    Widget window;
    window.show();
    QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();
    // The row the next insertion has to start with. A first slice of rows 0 to n - 1 sets it to n,
    // so a gap, an overlap or a swapped slice clears inOrder.
    int announced = 0;
    int slices = 0;
    bool inOrder = true;
    bool progressUntilShown = true;
    // Connected before the file is opened, since the first slice may be inserted during that call.
    connect(table, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) {
                inOrder = inOrder && first == announced && last >= first;
                announced = last + 1;
                ++slices;
                progressUntilShown =
                    progressUntilShown && window.findChild<QProgressDialog *>() != nullptr;
            });
    window.openRecording(fileName);
    // Later slices come through the event loop, and the wait is allowed 60 seconds in place of the
    // macro's usual 5.
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), count, 60000);
    QVERIFY(inOrder);
    QCOMPARE(announced, count);
    QVERIFY2(slices > 1, "a long recording is shown in slices");
    QVERIFY(progressUntilShown);
    QTRY_VERIFY(!window.findChild<QProgressDialog *>());
    const ChartLine *line = window.findChild<DMMChart *>("chart")->lines().first();
    QCOMPARE(line->pointCount(), count);
    // Row n was written with text n, value 10n and a time n seconds after the first, so a part put
    // in the wrong place shows in the table or in the chart. The rows looked at are spread from
    // the first to the last.
    for (int row : {0, 1, count / 4 - 1, count / 4, count / 2, count * 3 / 4, count - 1}) {
        QCOMPARE(table->index(row, 4).data().toString(), QString::number(row));
        QCOMPARE(line->pointAt(row)->value, row * 10.0);
        QCOMPARE(line->pointAt(row)->time.toMSecsSinceEpoch(), 1797500000000LL + row * 1000LL);
    }
    // The logger keeps no function code: the chart picks the prefix for the base unit.
    QVERIFY(window.findChild<DMMChart *>("chart")->autoPrefix());
}

void tst_RecordingImport::badLineOfALongCsv_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::newRow("a stray quote") << QByteArray("\"");
    // The byte 0xFF occurs in no valid UTF-8 text.
    QTest::newRow("invalid UTF-8") << QByteArray("\xFF");
}

// One spoiled line deep inside a long file may cost that record and no other. A stray quote in
// particular must not swallow the lines after it as one long quoted field.
void tst_RecordingImport::badLineOfALongCsv()
{
    QFETCH(QByteArray, bad);
    constexpr int count = 100000;
    constexpr int badRow = 4321;
    QByteArray csv = ReadingFormat::csvHeader();
    Reading reading;
    reading.function = "DC V";
    reading.range = "6V";
    reading.unit = "V";
    reading.baseUnit = "V";
    for (int i = 0; i < count; ++i) {
        reading.msecsSinceEpoch = 1797500000000LL + i * 1000LL;
        reading.value = i;
        reading.valueText = QString::number(i);
        // The line's start is kept so that the search below finds the unit of this line and not of
        // an earlier one.
        const int start = csv.size();
        ReadingFormat::appendCsv(&csv, reading);
        // Spoiled where the unit begins.
        if (i == badRow)
            csv.insert(csv.indexOf(",V,", start) + 1, bad);
    }
    const QString fileName = m_files.filePath("spoiled.csv");
    writeFile(fileName, csv);
    Widget window;
    window.show();
    QString text;
    answerNextMessageBox(&text);
    window.openRecording(fileName);
    QVERIFY2(text.startsWith("1 record(s) of "), qPrintable(text));
    QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();
    QCOMPARE(table->rowCount(), count - 1);
    // Rows before the gap keep their place and later ones move up by one: row 4320 shows "4320",
    // row 4321 shows "4322" and row 99998, the last, shows "99999".
    QCOMPARE(table->index(badRow - 1, 4).data().toString(), QString::number(badRow - 1));
    QCOMPARE(table->index(badRow, 4).data().toString(), QString::number(badRow + 1));
    QCOMPARE(table->index(count - 2, 4).data().toString(), QString::number(count - 1));
}

void tst_RecordingImport::lockedAndForeign()
{
    // A journal another window is writing.
    const QString journal = m_files.filePath("held.sqlite");
    {
        // The writer holds the journal until the end of this block. The window is declared after
        // it and so goes first.
        JournalWriter writer(m_files.path(), JournalFolder::keepBytes, {});
        writer.open(journal,
                    RunInfo::begin("DV215340", "1.03", "DV215340", "another window", false), 3);
        writer.append(reading("1.25"));
        // The reading must be in the file before the block ends, as the second window expects to
        // find it.
        writer.flush();
        Widget window;
        window.show();
        QString text;
        answerNextMessageBox(&text);
        window.openRecording(journal);
        QVERIFY2(text.endsWith("held.sqlite is being recorded by another window. It opens once "
                               "that window ends the recording."),
                 qPrintable(text));
        QCOMPARE(rowCount(window), 0);
    }
    // Once that window has ended it, it opens.
    {
        Widget window;
        window.show();
        window.openRecording(journal);
        // The same file is accepted now that the writer is gone, with the one reading it was
        // given.
        QCOMPARE(rowCount(window), 1);
    }

    // Another program's database with a table of the same name.
    const QString foreign = m_files.filePath("foreign.db");
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(foreign).constData(), &db), SQLITE_OK);
    // The table has the right name but other columns, so the name alone must not make the file a
    // recording.
    QCOMPARE(sqlite3_exec(db,
                          "CREATE TABLE readings (id INTEGER, sensor TEXT, celsius REAL);"
                          "INSERT INTO readings VALUES (1, 'hall', 21.5)",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
    Widget window;
    window.show();
    QString text;
    answerNextMessageBox(&text);
    window.openRecording(foreign);
    QVERIFY2(text.contains("foreign.db is not a recording."), qPrintable(text));
}

namespace {

// The most memory the process has held since the mark was reset, in kB.
qint64 peakKilobytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

void tst_RecordingImport::fileOfMoreThanTwoGibibytes()
{
    // Readings, then a hole of 2.2 GiB that reads as one line of zeros, then readings again:
    // sparse, so it takes no room on the disk.
    QTemporaryDir folder;
    const QString fileName = folder.filePath("week.csv");
    QByteArray head = ReadingFormat::csvHeader();
    // The line break ends the line of zeros, so that reading 1000 starts on a line of its own.
    QByteArray tail = "\n";
    Reading reading;
    reading.function = "DC V";
    reading.unit = "V";
    reading.baseUnit = "V";
    for (int i = 0; i < 2000; ++i) {
        reading.msecsSinceEpoch = 1797500000000LL + i * 1000LL;
        reading.valueText = QString::number(i);
        // Readings 0 to 999 go before the hole and 1000 to 1999 behind it.
        ReadingFormat::appendCsv(i < 1000 ? &head : &tail, reading);
    }
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(head), qint64(head.size()));
        // 22 GiB divided by 10 gives the 2.2 GiB. The cast comes before the shift because 22 << 30
        // doesn't fit an int. resize() only moves the end of the file and writes nothing, which
        // leaves the hole.
        QVERIFY(file.resize(head.size() + (qint64(22) << 30) / 10));
        // The write position is still behind the head, so it is moved to the new end; otherwise
        // the tail would fill the start of the hole.
        QVERIFY(file.seek(file.size()));
        QCOMPARE(file.write(tail), qint64(tail.size()));
    }
    // More than 2^31 bytes, so sizes and offsets in this file don't fit a 32-bit int.
    QVERIFY(QFileInfo(fileName).size() > (qint64(2) << 30));

    Widget window;
    window.show();
    // The mark of the most memory held is reset, so the import's own peak is measured.
    QFile clear("/proc/self/clear_refs");
    const bool peakReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    // QFile buffers the byte, so closing is what surely hands it to the kernel. It has to come
    // before the first peak is read.
    clear.close();
    const qint64 before = peakKilobytes();
    QString text;
    answerNextMessageBox(&text);
    window.openRecording(fileName);
    const qint64 grown = peakKilobytes() - before;
    // The whole hole counts as one bad record, and the readings on both sides of it are kept.
    QVERIFY2(text.startsWith("1 record(s) of "), qPrintable(text));
    QCOMPARE(rowCount(window), 2000);
    // Cell 3 is the text, and the last row holds the last reading behind the hole.
    QCOMPARE(tableCells(window).last().at(3), QStringLiteral("1999"));
    // The peak is compared only if the mark could be reset, as an older peak could hide the
    // import's own. The limit of 1024 * 1024 kB is 1 GiB, less than half the file, so holding all
    // of it in memory would fail.
    if (peakReset)
        QVERIFY2(grown < 1024 * 1024, qPrintable(QString::number(grown)));
    QVERIFY(QFile::remove(fileName));
}

QTEST_MAIN(tst_RecordingImport)
#include "tst_RecordingImport.moc"
