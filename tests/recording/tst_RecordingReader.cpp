// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings read back from CSV, JSON Lines and databases: by name, with columns and members of
// other versions, bad records left out and damaged or foreign files told apart.
#include "ReadingFormat.h"
#include "ReadingParser.h"
#include "ReadingTable.h"
#include "RecordingReader.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <sqlite3.h>

// Builds recordings in memory or in a temporary folder, feeds them to RecordingReader and checks
// its result, the readings it kept and its count of skipped records. The readings come from
// sample(), pass through the ReadingFormat and ReadingTable writers, and are then matched field by
// field in compareReadings(). Hand-written records go in beside them, so the tests cover both what
// the writers produce and what they would not. A test shares nothing with the next one: each makes
// its own data, and the row-driven ones take theirs from the matching _data slot.
Q_DECLARE_METATYPE(RecordingReader::Result)

namespace {

// Readings differ by i in time, value, display text and hold, so a lost or swapped record shows.
// For i = 1 the value is 2.2345, the text "2.2345", hold is set and the time is one second after
// that of i = 0.
Reading sample(int i)
{
    Reading reading;
    reading.msecsSinceEpoch = 1797500000123LL + i * 1000;
    reading.utcOffsetSeconds = 3600;
    reading.function = QStringLiteral("DC V");
    reading.range = QStringLiteral("6V");
    reading.value = 1.2345 + i;
    // Derived from the value with four decimals, so the number and its display text agree in every
    // sample.
    reading.valueText = QString::number(reading.value, 'f', 4);
    reading.unit = QStringLiteral("V");
    reading.baseUnit = QStringLiteral("V");
    reading.hold = i % 2;
    reading.coupling = QStringLiteral("DC");
    // A comma, quotes and a line end in one text: unquoted, it would break a CSV record into extra
    // columns and lines, and unescaped it would break a JSON line.
    reading.bottomFlag = QStringLiteral("a, \"quoted\"\ntext");
    return reading;
}

// A failed QCOMPARE returns from this helper only. The test is marked as failed, but the caller's
// loop goes on to the next pair.
void compareReadings(const Reading &a, const Reading &b)
{
    QCOMPARE(a.msecsSinceEpoch, b.msecsSinceEpoch);
    QCOMPARE(a.utcOffsetSeconds, b.utcOffsetSeconds);
    QCOMPARE(a.function, b.function);
    QCOMPARE(a.range, b.range);
    QCOMPARE(a.value, b.value);
    QCOMPARE(a.valueText, b.valueText);
    QCOMPARE(a.unit, b.unit);
    QCOMPARE(a.baseUnit, b.baseUnit);
    QCOMPARE(a.hold, b.hold);
    QCOMPARE(a.overload, b.overload);
    QCOMPARE(a.coupling, b.coupling);
    QCOMPARE(a.bottomFlag, b.bottomFlag);
    QCOMPARE(a.bottomFlagAlt, b.bottomFlagAlt);
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot whose name ends
// in _data is not a test itself: it fills the table of rows for the slot it is named after.
class tst_RecordingReader : public QObject
{
    Q_OBJECT

private slots:
    void isoTime_data();
    void isoTime();
    void csvRoundTrip();
    void jsonLinesRoundTrip();
    void csvLineByLine_data();
    void csvLineByLine();
    void otherVersions_data();
    void otherVersions();
    void database();
    void damagedDatabase();
    void cancel();
};

void tst_RecordingReader::isoTime_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("offset");
    QTest::newRow("offset") << QByteArray("2026-12-17T22:05:01.123+01:00") << true << 3600;
    // The sign covers the minutes too: -(5 * 3600 + 30 * 60) = -19800.
    QTest::newRow("negative offset")
        << QByteArray("2026-12-17T22:05:01.123-05:30") << true << -19800;
    QTest::newRow("Z, no fraction") << QByteArray("1970-01-01T00:00:00Z") << true << 0;
    // One millisecond before the epoch, so the expected time is -1: a negative result is a valid
    // time and no sign of failure.
    QTest::newRow("before 1970") << QByteArray("1969-12-31T23:59:59.999+00:00") << true << 0;
    // A single fraction digit counts as tenths, so .5 is 500 ms and not 5. The offset is 14 * 3600
    // = 50400.
    QTest::newRow("leap day") << QByteArray("2024-02-29T12:00:00.5+14:00") << true << 50400;
    // From here on the rows are refused. Their offset is only a filler, as the test returns before
    // it compares offsets.
    QTest::newRow("no zone") << QByteArray("2026-12-17T22:05:01.123") << false << 0;
    QTest::newRow("month 13") << QByteArray("2026-13-17T22:05:01Z") << false << 0;
    QTest::newRow("February 30") << QByteArray("2026-02-30T22:05:01Z") << false << 0;
    QTest::newRow("hour 24") << QByteArray("2026-12-17T24:05:01Z") << false << 0;
    QTest::newRow("letters") << QByteArray("2026-1x-17T22:05:01Z") << false << 0;
    QTest::newRow("empty fraction") << QByteArray("2026-12-17T22:05:01.Z") << false << 0;
    QTest::newRow("trailing text") << QByteArray("2026-12-17T22:05:01Zx") << false << 0;
    QTest::newRow("short") << QByteArray("2026-12-17") << false << 0;
}

void tst_RecordingReader::isoTime()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, offset);
    qint64 msecs = 0;
    int parsedOffset = 0;
    // The parser gets a pointer and a length, and its return value alone tells whether the text
    // was a time.
    QCOMPARE(ReadingParser::parseIsoTime(text.constData(), text.size(), &msecs, &parsedOffset),
             valid);
    if (!valid)
        return;
    QCOMPARE(parsedOffset, offset);
    // Qt's own ISO parser serves as the independent reference, so the expected milliseconds need
    // not be kept in the table.
    QCOMPARE(
        msecs,
        QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toMSecsSinceEpoch());
    // What the writers write reads back as itself.
    QByteArray written;
    ReadingFormat::appendIsoTime(&written, msecs, parsedOffset);
    qint64 again = 0;
    QVERIFY(
        ReadingParser::parseIsoTime(written.constData(), written.size(), &again, &parsedOffset));
    QCOMPARE(again, msecs);
}

void tst_RecordingReader::csvRoundTrip()
{
    // The header has to come first, because the reader finds the columns by the names in it.
    QByteArray csv = ReadingFormat::csvHeader();
    QVector<Reading> readings;
    // The line end in the bottom flag spreads each of these records over two lines of the file, so
    // the reader cannot simply split at line ends.
    for (int i = 0; i < 5; ++i) {
        readings << sample(i);
        ReadingFormat::appendCsv(&csv, readings.last());
    }
    // An overload keeps no number: the sign comes from the display text.
    Reading overload = sample(9);
    overload.overload = true;
    overload.valueText = QStringLiteral("-OL");
    overload.value = -std::numeric_limits<double>::infinity();
    readings << overload;
    ReadingFormat::appendCsv(&csv, overload);
    // Two bad records between good ones: a bad time, a missing column.
    csv += "nonsense,DC V,6V,1,V,1,V,0,0,0,0,0,DC,,\r\n";
    csv += "2026-12-17T22:05:01.123+01:00,DC V\r\n";
    // A good record after the bad ones shows that the reader finds its place again. That makes 5 +
    // 1 + 1 = 7 readings and 2 skipped.
    Reading last = sample(7);
    readings << last;
    ReadingFormat::appendCsv(&csv, last);

    LoadedRecording recording;
    QCOMPARE(RecordingReader().readCsv(csv, &recording), RecordingReader::Result::Read);
    // Checked before the loop: a wrong count ends the test here, so the indexing below stays in
    // range.
    QCOMPARE(int(recording.readings.size()), readings.size());
    QCOMPARE(recording.skipped, 2);
    // CSV text read this way leaves the function code at -1.
    QCOMPARE(recording.functionCode, -1);
    for (int i = 0; i < readings.size(); ++i)
        compareReadings(recording.readings[size_t(i)], readings[i]);
}

void tst_RecordingReader::jsonLinesRoundTrip()
{
    QByteArray lines;
    QVector<Reading> readings;
    for (int i = 0; i < 4; ++i) {
        readings << sample(i);
        ReadingFormat::appendJson(&lines, readings.last());
        lines += '\n';
    }
    // The function is a number where a text is expected, and the text member is absent, so this
    // counts as the first skipped line.
    lines += "{\"time\":\"2026-12-17T22:05:01+01:00\",\"function\":5}\n";
    // The words count as the second skipped line. The empty line after them is not counted at all.
    lines += "not json\n\n";
    // A member named twice: not a reading (and nothing Qt's reader leaks).
    lines += "{\"time\":{\"a\":[1]},\"time\":\"2026-12-17T22:05:01+01:00\",\"function\":\"DC "
             "V\",\"text\":\"1\"}\n";
    // Written after the bad lines, so it also proves that reading goes on past them. The infinite
    // value has to come back from the display text.
    Reading overload = sample(5);
    overload.overload = true;
    overload.valueText = QStringLiteral("OL");
    overload.value = std::numeric_limits<double>::infinity();
    readings << overload;
    ReadingFormat::appendJson(&lines, overload);

    LoadedRecording recording;
    QCOMPARE(RecordingReader().readJsonLines(lines, &recording), RecordingReader::Result::Read);
    QCOMPARE(int(recording.readings.size()), readings.size());
    // The wrong type, the line that is no JSON and the doubled member.
    QCOMPARE(recording.skipped, 3);
    for (int i = 0; i < readings.size(); ++i)
        compareReadings(recording.readings[size_t(i)], readings[i]);
}

// Each row gives the text to insert and how many readings and skipped records it adds to the
// twenty good ones.
void tst_RecordingReader::csvLineByLine_data()
{
    QTest::addColumn<QByteArray>("inserted");
    QTest::addColumn<int>("readings");
    QTest::addColumn<int>("skipped");

    const QByteArray time = "2026-12-17T22:05:01.123+01:00,";
    // The open quote must cost only its own line. Were the field read on to the end of the data,
    // the ten good records after it would be lost as well.
    QTest::newRow("a stray quote opens a field that never closes")
        << time + "\"DC V,6V,1,V,1.000,V,0,0,0,0,0,DC,,\r\n"
        << 0 << 1;
    QTest::newRow("text after a closing quote")
        << time + "\"DC V\"x,6V,1,V,1.000,V,0,0,0,0,0,DC,,\r\n"
        << 0 << 1;
    // The counterpart of the stray quote: this one does close on the next line, so both lines must
    // be joined into one reading and none skipped.
    QTest::newRow("a line end inside a quoted text: one record on two lines")
        << time + "DC V,6V,1,V,1.000,V,0,0,0,0,0,DC,\"a\nb\",\r\n"
        << 1 << 0;
    // The byte C3 announces a second byte that the V is not. In the literal the escape stops at V
    // because that is no hex digit; a letter from A to F there would become part of the escape.
    QTest::newRow("invalid UTF-8 in the unit")
        << time + "DC V,6V,1,V,1.000,\xC3V,0,0,0,0,0,DC,,\r\n"
        << 0 << 1;
    QTest::newRow("an overlong form of a slash")
        << time + "DC V,6V,1,V,1.000,\xC0\xAF,0,0,0,0,0,DC,,\r\n"
        << 0 << 1;
    QTest::newRow("a surrogate") << time + "DC V,6V,1,V,1.000,\xED\xA0\x80,0,0,0,0,0,DC,,\r\n"
                                 << 0 << 1;
    // Sequences of two, three and four bytes, next to the one-byte characters of the other fields.
    // They guard against a check that refuses too much.
    QTest::newRow("valid UTF-8 of every length")
        << time + "DC V,6V,1,V,1.000,\xC2\xB5\xE2\x84\xA6\xF0\x9F\x94\x8C,0,0,0,0,0,DC,,\r\n"
        << 1 << 0;
    // 3 << 20 is 3145728 bytes without a single comma: one skipped record, however long the line.
    QTest::newRow("a line of 3 MiB") << QByteArray(3 << 20, 'x') + "\n" << 0 << 1;
    // Blank means spaces as well as a bare line end, and such a line counts neither as a reading
    // nor as skipped.
    QTest::newRow("a blank line") << QByteArray(" \r\n") << 0 << 0;
}

void tst_RecordingReader::csvLineByLine()
{
    QFETCH(QByteArray, inserted);
    QFETCH(int, readings);
    QFETCH(int, skipped);
    // The line goes between good ones, which all read as they were written.
    QByteArray csv = ReadingFormat::csvHeader();
    for (int i = 0; i < 20; ++i) {
        // The inserted text lands after samples 0 to 9 and before sample 10.
        if (i == 10)
            csv += inserted;
        Reading reading = sample(i);
        // The sample's bottom flag would bring quotes and line ends into the good records, where
        // they could mix with the quotes under test.
        reading.bottomFlag.clear();
        ReadingFormat::appendCsv(&csv, reading);
    }
    LoadedRecording recording;
    QCOMPARE(RecordingReader().readCsv(csv, &recording), RecordingReader::Result::Read);
    QCOMPARE(int(recording.readings.size()), 20 + readings);
    QCOMPARE(recording.skipped, skipped);
    QCOMPARE(recording.readings.back().valueText, sample(19).valueText);
    // Index 11 shows whether the records after the insertion kept their places. If the inserted
    // text was read, it holds index 10 and sample 10 moves to 11, with the text "11.2345";
    // otherwise index 11 is sample 11, "12.2345".
    QCOMPARE(recording.readings[11].valueText, sample(readings ? 10 : 11).valueText);
}

void tst_RecordingReader::otherVersions_data()
{
    QTest::addColumn<QByteArray>("data");
    // Result can be a column here, and be fetched in the test, because it is declared as a
    // metatype at the top.
    QTest::addColumn<RecordingReader::Result>("result");
    QTest::addColumn<QString>("baseUnit");
    // Columns must be matched by name, since none stands where the writer puts it, and unknown
    // ones passed over. With no base_unit column, V has to be worked out from the unit mV.
    QTest::newRow("CSV, columns in another order, more of them, no base_unit")
        << QByteArray("seq,unit,text,function,time,run_id,value\n"
                      "7,mV,12.5,DC V,2026-12-17T22:05:01.123+01:00,abc,0.0125\n")
        << RecordingReader::Result::Read << QStringLiteral("V");
    QTest::newRow("JSON, members of later versions")
        << QByteArray("{\"seq\":3,\"run_id\":\"x\",\"device\":\"d\",\"time\":"
                      "\"2026-12-17T22:05:01.123+01:00\",\"function\":\"DC V\",\"text\":\"12.5\","
                      "\"unit\":\"mV\",\"value\":0.0125,\"nested\":{\"a\":1}}\n")
        << RecordingReader::Result::Read << QStringLiteral("V");
    // Without skipping the mark, the first column would not be recognised as time. X cannot come
    // from mV, so it shows that a base unit given in the file is kept. There is no value column
    // either.
    QTest::newRow("CSV with a byte order mark and LF")
        << QByteArray("\xEF\xBB\xBFtime,function,text,unit,base_unit\n"
                      "2026-12-17T22:05:01.123+01:00,DC V,12.5,mV,X\n")
        << RecordingReader::Result::Read << QStringLiteral("X");
    QTest::newRow("CSV of something else") << QByteArray("name,price\napple,3\n")
                                           << RecordingReader::Result::NotRecording << QString();
    // The header alone identifies a recording, so this is Empty, while a file of no bytes at all,
    // further down, is NotRecording.
    QTest::newRow("header only") << ReadingFormat::csvHeader() << RecordingReader::Result::Empty
                                 << QString();
    // The header fits but no record can be read: Damaged, neither Empty nor a foreign file.
    QTest::newRow("every record bad") << QByteArray(ReadingFormat::csvHeader() + "x,y\r\n")
                                      << RecordingReader::Result::Damaged << QString();
    QTest::newRow("JSON of something else")
        << QByteArray("{\"name\":\"apple\"}\n{\"name\":\"pear\"}\n")
        << RecordingReader::Result::NotRecording << QString();
    // The length is given because the data starts with a zero byte; taken as a C string it would
    // be empty and repeat the next row.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe", 5)
                            << RecordingReader::Result::NotRecording << QString();
    QTest::newRow("empty file") << QByteArray() << RecordingReader::Result::NotRecording
                                << QString();
}

void tst_RecordingReader::otherVersions()
{
    QFETCH(QByteArray, data);
    QFETCH(RecordingReader::Result, result);
    QFETCH(QString, baseUnit);
    QTemporaryDir dir;
    // The name has no suffix, so read() can tell CSV from JSON only by the content.
    QFile file(dir.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
    // Closing flushes the buffered bytes; before that the reader could find the file short or
    // empty.
    file.close();
    LoadedRecording recording;
    QCOMPARE(RecordingReader().read(file.fileName(), &recording), result);
    // The other results carry no reading to look at, and front() below needs one.
    if (result != RecordingReader::Result::Read)
        return;
    QCOMPARE(int(recording.readings.size()), 1);
    const Reading &reading = recording.readings.front();
    QCOMPARE(reading.valueText, QStringLiteral("12.5"));
    QCOMPARE(reading.unit, QStringLiteral("mV"));
    QCOMPARE(reading.baseUnit, baseUnit);
    QCOMPARE(reading.function, QStringLiteral("DC V"));
}

void tst_RecordingReader::database()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("log.db");
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(name).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, ReadingTable::schema, nullptr, nullptr, nullptr), SQLITE_OK);
    // A later version's column.
    QCOMPARE(
        sqlite3_exec(db, "ALTER TABLE readings ADD COLUMN seq INTEGER", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_stmt *insert = nullptr;
    // Prepared after the column was added, so the insert has to be accepted by a table with one
    // column more than it fills.
    QCOMPARE(sqlite3_prepare_v2(db, ReadingTable::insert, -1, &insert, nullptr), SQLITE_OK);
    QVector<Reading> readings;
    QByteArray timeBuffer;
    for (int i = 0; i < 3; ++i) {
        readings << sample(i);
        // A value that only every digit keeps.
        readings.last().value = 0.1 + 0.2 * i + 1e-17;
        ReadingTable::bind(insert, readings.last(), QByteArray(), &timeBuffer);
        QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        sqlite3_reset(insert);
    }
    // An unfinalized statement would keep sqlite3_close from closing the database.
    sqlite3_finalize(insert);
    QCOMPARE(sqlite3_exec(db, "UPDATE readings SET time = 'bad' WHERE id = 2", nullptr, nullptr,
                          nullptr),
             SQLITE_OK);
    // Row ids at both ends of their range: the rows between are neither expected nor reserved.
    QCOMPARE(sqlite3_exec(db,
                          "UPDATE readings SET id = -9223372036854775808 WHERE id = 1;"
                          "UPDATE readings SET id = 9223372036854775807 WHERE id = 3",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
    // The second reading is the one whose time was spoiled, so it is no longer expected. The first
    // and third rows got the lowest and the highest id, which leaves their order as it was.
    readings.removeAt(1);

    LoadedRecording recording;
    QCOMPARE(RecordingReader().read(name, &recording), RecordingReader::Result::Read);
    // Only the row with the bad time counts. The ids lie 2^64 - 1 apart, more than a signed 64-bit
    // number holds, so the count cannot come from gaps between ids.
    QCOMPARE(recording.skipped, 1);
    QCOMPARE(int(recording.readings.size()), readings.size());
    for (int i = 0; i < readings.size(); ++i)
        compareReadings(recording.readings[size_t(i)], readings[i]);
}

void tst_RecordingReader::damagedDatabase()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("log.db");
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(name).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, ReadingTable::schema, nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    // The header stays; every page after the first is overwritten.
    QVERIFY(file.seek(100));
    // Writing starts at byte 100, where SQLite's file header ends, so the rest of the first page
    // is lost too. It stops at the old length, so the size of the file still agrees with the
    // header.
    QVERIFY(file.write(QByteArray(whole.size() - 100, '\xA5')) > 0);
    file.close();
    LoadedRecording recording;
    const RecordingReader::Result result = RecordingReader().read(name, &recording);
    // Either answer is accepted, since with the table definitions overwritten the file may no
    // longer show whose it was. A failure prints the result as its number.
    QVERIFY2(result == RecordingReader::Result::Damaged ||
                 result == RecordingReader::Result::NotRecording,
             qPrintable(QString::number(int(result))));
    // Whatever the answer, no reading may come out of overwritten pages.
    QVERIFY(recording.readings.empty());

    // A database of another program.
    const QString other = dir.filePath("other.db");
    QCOMPARE(sqlite3_open(QFile::encodeName(other).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE things (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    QCOMPARE(RecordingReader().read(other, &recording), RecordingReader::Result::NotRecording);

    // Another program's table that happens to be called readings.
    const QString foreign = dir.filePath("foreign.db");
    QCOMPARE(sqlite3_open(QFile::encodeName(foreign).constData(), &db), SQLITE_OK);
    // It shares only the id column with a recording, and it holds a row, so the refusal cannot
    // come from the table being empty.
    QCOMPARE(sqlite3_exec(db,
                          "CREATE TABLE readings (id INTEGER, sensor TEXT, celsius REAL);"
                          "INSERT INTO readings VALUES (1, 'hall', 21.5)",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
    QCOMPARE(RecordingReader().read(foreign, &recording), RecordingReader::Result::NotRecording);
}

// Uses one flag for both cases: set, it stops the reading, and cleared, the same data reads to the
// end.
void tst_RecordingReader::cancel()
{
    QByteArray csv = ReadingFormat::csvHeader();
    for (int i = 0; i < 20000; ++i)
        ReadingFormat::appendCsv(&csv, sample(i));
    // Set before reading starts, so the test needs no second thread and does not depend on timing.
    std::atomic<bool> cancel{true};
    std::atomic<int> progress{0};
    LoadedRecording recording;
    QCOMPARE(RecordingReader(&progress, &cancel).readCsv(csv, &recording),
             RecordingReader::Result::Canceled);
    cancel = false;
    // A fresh recording, so that nothing left from the canceled read can count towards the 20000.
    LoadedRecording whole;
    QCOMPARE(RecordingReader(&progress, &cancel).readCsv(csv, &whole),
             RecordingReader::Result::Read);
    QCOMPARE(int(whole.readings.size()), 20000);
    // Asks only that the progress got past 900 by the end of a full read, so the exact last value
    // is left open.
    QVERIFY(progress > 900);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_RecordingReader)
#include "tst_RecordingReader.moc"
