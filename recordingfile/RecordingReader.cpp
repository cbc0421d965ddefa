// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a whole recording: a journal or logger database, a CSV file or a JSON Lines file.
#include "RecordingReader.h"

#include "CsvRecords.h"
#include "LineReader.h"
#include "ReadingParser.h"
#include "RecordingTable.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <functional>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

// Lines or rows between two looks at cancel and two progress reports, so that the shared atomics
// are not touched for every reading.
constexpr int reportEvery = 4096;
constexpr int busyTimeoutMs = 5000;
// Fewer bytes than any row of a readings table takes in the file.
constexpr qint64 minRowBytes = 16;

// The closing zero byte counts: a database begins with these 15 characters and a zero, and sizeof
// gives all 16.
const char databaseMagic[] = "SQLite format 3";

bool blank(const QByteArray &line)
{
    for (char c : line) {
        // LineReader takes off only the line feed, so an empty line of a CRLF file still holds its
        // carriage return.
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

// Skipped lines alone do not spoil a recording: 3 readings and 40 skipped are Read, none and 40
// are Damaged, none and none are Empty.
RecordingReader::Result finished(const LoadedRecording &recording, std::atomic<int> *progress)
{
    // The reports on the way stop at the last multiple of reportEvery, so the end of the scale is
    // set here.
    if (progress)
        progress->store(1000);
    if (recording.count() > 0)
        return RecordingReader::Result::Read;
    return recording.skipped > 0 ? RecordingReader::Result::Damaged
                                 : RecordingReader::Result::Empty;
}

// Opens fileName read-only with the usual busy wait and prepares sql; the SQLite result code.
int openStatement(const QString &fileName, const char *sql, sqlite3 **db, sqlite3_stmt **statement)
{
    // SQLITE_OPEN_NOMUTEX leaves out the connection's own lock, so a connection must not be used
    // by two threads at once.
    int step = sqlite3_open_v2(QFile::encodeName(fileName).constData(), db,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (step == SQLITE_OK) {
        sqlite3_busy_timeout(*db, busyTimeoutMs);
        step = sqlite3_prepare_v2(*db, sql, -1, statement, nullptr);
    }
    // Whatever the code, the caller closes *db: SQLite gives out a connection even when the open
    // fails, and the error message is read from it.
    return step;
}

} // namespace

RecordingReader::RecordingReader(std::atomic<int> *progress, const std::atomic<bool> *cancel)
    : m_progress(progress), m_cancel(cancel)
{
}

bool RecordingReader::isDatabase(const QByteArray &head)
{
    return head.startsWith(QByteArray(databaseMagic, sizeof databaseMagic));
}

void RecordingReader::report(qint64 done, qint64 total)
{
    // 4096 of 8192 gives 500. A done beyond total is held at 1000, and a total of zero is left
    // out, as it would divide by zero.
    if (m_progress && total > 0)
        m_progress->store(int(qMin<qint64>(1000, done * 1000 / total)), std::memory_order_relaxed);
}

RecordingReader::Result RecordingReader::read(const QString &fileName, LoadedRecording *recording)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_detail = file.errorString();
        return Result::Unreadable;
    }
    // peek leaves the bytes in the file, so readText still starts at the first one.
    if (isDatabase(file.peek(sizeof databaseMagic))) {
        file.close();
        return readDatabase(fileName, recording);
    }
    const Result result = readText(&file, file.size(), Text::Either, recording);
    // A read error overrides whatever readText concluded, and m_detail is filled here because
    // readText does not set it.
    if (file.error() != QFileDevice::NoError) {
        m_detail = file.errorString();
        return Result::Unreadable;
    }
    return result;
}

RecordingReader::Result RecordingReader::readCsv(const QByteArray &data, LoadedRecording *recording)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return readText(&buffer, data.size(), Text::Csv, recording);
}

RecordingReader::Result RecordingReader::readJsonLines(const QByteArray &data,
                                                       LoadedRecording *recording)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return readText(&buffer, data.size(), Text::JsonLines, recording);
}

RecordingReader::Result RecordingReader::readText(QIODevice *device, qint64 total, Text kind,
                                                  LoadedRecording *recording)
{
    LineReader lines(device);
    QByteArray line;
    bool tooLong = false;
    // The first line that is not blank tells a JSON Lines file from a CSV file.
    bool first = true;
    bool found = false;
    while (lines.next(&line, &tooLong)) {
        // A byte order mark that some programs put first.
        if (first && line.startsWith("\xEF\xBB\xBF"))
            line = QByteArray::fromRawData(line.constData() + 3, line.size() - 3);
        // Cleared even when the line is blank, as only the very first line can carry the mark.
        first = false;
        // A line over the limit comes back empty, so its flag has to end the search: blank would
        // pass over it.
        if (tooLong || !blank(line)) {
            found = true;
            break;
        }
    }
    // Without a line to look at there is no CSV header to know the file by; only a caller that
    // asked for JSON Lines gets the verdict of finished.
    if (!found)
        return kind == Text::JsonLines ? finished(*recording, m_progress) : Result::NotRecording;
    // With Either, a first line over the limit is empty here, so it counts as CSV and is turned
    // away by the header check below.
    const bool json =
        kind == Text::JsonLines || (kind == Text::Either && line.trimmed().startsWith('{'));

    ReadingParser parser;
    CsvColumns columns;
    if (!json && (tooLong || !readCsvHeader(line, &columns)))
        return Result::NotRecording;
    // Kept apart from recording->count(), which would also count readings that were in recording
    // before this call.
    bool sawReading = false;
    auto keep = [&](Reading &&reading) {
        sawReading = true;
        recording->keep(std::move(reading));
    };
    // A refused record is not counted here: records is given the skipped counter through feed and
    // finish.
    CsvRecords records([&](const std::vector<QByteArray> &fields) {
        Reading reading;
        if (!readCsvFields(fields, columns, &parser, &reading))
            return false;
        keep(std::move(reading));
        return true;
    });
    // Raised inside the condition that reserves room, where it has to stay the first operand:
    // behind another one it would miss lines, and the cancel check depends on it.
    qint64 count = 0;
    bool more = true;
    // The CSV header is used up, but the first JSON line is a reading itself and has to go through
    // the loop.
    if (!json)
        more = lines.next(&line, &tooLong);
    // For the room reserved on the first pass: 100,000,000 bytes and a first line of 99 give
    // 1,000,000 readings, and 1 << 22 caps it at 4,194,304. The 1 added to the size stands for the
    // line feed taken off and keeps an empty line from dividing by zero.
    while (more) {
        // Room for as many readings as lines like the first would fill the file: moving a
        // million readings as the list grows costs more than reading them. Bounded, as the
        // rest of the file may hold longer lines or none at all.
        if (++count == 1 && !tooLong && total > 0 && !recording->packing)
            recording->readings.reserve(size_t(qMin<qint64>(total / (line.size() + 1), 1 << 22)));
        if (count % reportEvery == 0) {
            // The readings kept so far stay in recording, so after Canceled it may hold the start
            // of the file.
            if (canceled())
                return Result::Canceled;
            report(lines.position(), total);
        }
        if (tooLong) {
            ++recording->skipped;
        } else if (!blank(line) || records.waiting()) {
            // A blank line gets here only while records waits for the rest of a record, where it
            // may belong to a text. Elsewhere blank lines are neither read nor counted as skipped.
            Reading reading;
            if (!json)
                records.feed(line, &recording->skipped);
            else if (readJsonLine(line, &parser, &reading))
                keep(std::move(reading));
            else
                ++recording->skipped;
        }
        more = lines.next(&line, &tooLong);
    }
    // A record may still be open when the lines end. This can change skipped, so it comes before
    // the verdicts below.
    records.finish(&recording->skipped);
    // Asked before the verdict, or a device that failed midway would pass for a shorter recording.
    if (lines.failed())
        return Result::Unreadable;
    // JSON without a single reading is taken for another program's file. A CSV file has shown its
    // header by now, so the same counts make it Damaged.
    if (json && !sawReading && recording->skipped > 0)
        return Result::NotRecording;
    return finished(*recording, m_progress);
}

bool RecordingReader::readCsvHeader(const QByteArray &line, CsvColumns *columns)
{
    std::vector<QByteArray> fields;
    if (CsvRecords::parse(line, &fields) != CsvRecords::Parse::Good)
        return false;
    ReadingParser::Fields header;
    for (const QByteArray &name : fields) {
        const int field = ReadingParser::fieldOf(name.trimmed());
        // Unknown columns are pushed too, as -1, so that the index stays the column's number in
        // every row.
        columns->fieldOfColumn.push_back(field);
        // Only the marks in present are needed here, so no text is given.
        if (field >= 0)
            header.set(field, nullptr, 0);
    }
    // The columns a reading cannot do without.
    for (const char *required : {"time", "function", "text"}) {
        if (!header.present[size_t(ReadingParser::fieldOf(required))])
            return false;
    }
    return true;
}

bool RecordingReader::readCsvFields(const std::vector<QByteArray> &fields,
                                    const CsvColumns &columns, ReadingParser *parser,
                                    Reading *reading)
{
    // With a field missing or one too many, later values could sit under the wrong column, so the
    // row is refused whole.
    if (fields.size() != columns.fieldOfColumn.size())
        return false;
    ReadingParser::Fields values;
    for (size_t column = 0; column < fields.size(); ++column) {
        if (columns.fieldOfColumn[column] >= 0)
            values.set(columns.fieldOfColumn[column], fields[column].constData(),
                       fields[column].size());
    }
    // values points into fields, which therefore has to outlive this call.
    return parser->read(values, reading);
}

bool RecordingReader::readJsonLine(const QByteArray &line, ReadingParser *parser, Reading *reading)
{
    // A member named twice makes the toolkit's reader leak: such a line is bad anyway.
    if (!ReadingParser::membersNamedOnce(line))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    ReadingParser::Fields values;
    // The texts are kept until the reading is built.
    std::vector<QByteArray> texts;
    texts.reserve(size_t(object.size()));
    for (auto member = object.begin(); member != object.end(); ++member) {
        const int field = ReadingParser::fieldOf(member.key().toUtf8());
        // Members that are no field of a reading are passed over, so extra ones do not spoil a
        // line.
        if (field < 0)
            continue;
        const QJsonValue value = member.value();
        if (value.isString())
            texts.push_back(value.toString().toUtf8());
        else if (value.isBool())
            texts.push_back(value.toBool() ? "1" : "0");
        else if (value.isNull())
            continue; // a value the meter did not show as a number
        else if (value.isDouble() && field == ReadingParser::fieldOf("value")) {
            values.valueIsNumber = true;
            values.valueNumber = value.toDouble();
            continue;
        } else {
            // A number in another field, an array or an object refuses the whole line; the field
            // is not just left out.
            return false;
        }
        // The branches that add no text have left this pass already, so texts.back() belongs to
        // this member.
        values.set(field, texts.back().constData(), texts.back().size());
    }
    return parser->read(values, reading);
}

// Works in two stages. One connection checks the table, takes the function code and finds the
// range of row ids, then is closed. After that a counting thread and one to four reading threads
// open the file themselves. No readings reach recording until all of them have succeeded.
RecordingReader::Result RecordingReader::readDatabase(const QString &fileName,
                                                      LoadedRecording *recording)
{
    sqlite3 *db = nullptr;
    // Read-only: a database another program still writes, or one on a medium without room.
    const int opened = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](Result result) {
        // The message belongs to the connection, so it is copied before the close. db is null only
        // where SQLite had no memory for a connection.
        m_detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(opened));
        // A window keeps its journal locked for as long as it records into it.
        if (db && (sqlite3_errcode(db) == SQLITE_BUSY || sqlite3_errcode(db) == SQLITE_LOCKED))
            result = Result::Locked;
        sqlite3_close(db);
        return result;
    };
    if (opened != SQLITE_OK)
        return fail(Result::Unreadable);
    // A logger still writing, or a window closing a journal, holds the file for a moment.
    sqlite3_busy_timeout(db, busyTimeoutMs);

    sqlite3_stmt *statement = nullptr;
    // A database without a readings table is someone else's.
    if (sqlite3_prepare_v2(db,
                           "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                           "name = 'readings'",
                           -1, &statement, nullptr) != SQLITE_OK)
        return fail(Result::Damaged);
    const int step = sqlite3_step(statement);
    // Read before the finalize, which takes the row away.
    const bool known = step == SQLITE_ROW && sqlite3_column_int(statement, 0) > 0;
    sqlite3_finalize(statement);
    if (step != SQLITE_ROW)
        return fail(Result::Damaged);
    // Nothing failed in SQLite here, so this goes around fail and leaves m_detail alone.
    if (!known) {
        sqlite3_close(db);
        return Result::NotRecording;
    }
    // Nor is a readings table without the columns a reading needs.
    if (sqlite3_prepare_v2(db, "SELECT * FROM readings LIMIT 0", -1, &statement, nullptr) !=
        SQLITE_OK)
        return fail(Result::Damaged);
    ReadingParser::Fields columns;
    // The statement is never stepped: preparing it is enough to learn the column names.
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const int field = ReadingParser::fieldOf(sqlite3_column_name(statement, column));
        if (field >= 0)
            columns.set(field, nullptr, 0);
    }
    sqlite3_finalize(statement);
    for (const char *required : {"time", "function", "text"}) {
        if (!columns.present[size_t(ReadingParser::fieldOf(required))]) {
            sqlite3_close(db);
            return Result::NotRecording;
        }
    }

    // A failure here is passed over and functionCode stays as it was. This has to come before the
    // parts are made, as part() copies the code and keep packs with it.
    if (sqlite3_prepare_v2(db, RecordingTable::select, -1, &statement, nullptr) == SQLITE_OK) {
        if (sqlite3_step(statement) == SQLITE_ROW)
            recording->functionCode = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }

    // The first and last row are found at once; the rows between them are counted beside the
    // reading, which also walks what a damaged file may have spoiled where the reading does
    // not look.
    qint64 total = 0; // rows expected, for the parts and the progress
    // An empty table keeps this range: there is then one part, and BETWEEN 0 AND -1 finds no row.
    qint64 firstRow = 0;
    qint64 lastRow = -1;
    if (sqlite3_prepare_v2(db, "SELECT min(rowid), max(rowid) FROM readings", -1, &statement,
                           nullptr) != SQLITE_OK)
        return fail(Result::Damaged);
    if (sqlite3_step(statement) != SQLITE_ROW) {
        // sqlite3_close refuses a connection that still has a statement, so the statement goes
        // before fail closes.
        sqlite3_finalize(statement);
        return fail(Result::Damaged);
    }
    // An empty table still gives one row here, with nulls for both ends.
    if (sqlite3_column_type(statement, 0) != SQLITE_NULL) {
        firstRow = sqlite3_column_int64(statement, 0);
        lastRow = sqlite3_column_int64(statement, 1);
        // Row ids may be sparse and span the whole 64-bit range: the width is counted unsigned,
        // and what the file and its log can hold bounds the rows expected.
        const qint64 bytes =
            QFileInfo(fileName).size() + QFileInfo(fileName + QStringLiteral("-wal")).size();
        // Ids 1 to 250,000 in a large file give 250,000. Ids 1 and 9,000,000,000 in a file of
        // 1,600,000 bytes give 100,001. Adding the 1 after the bound keeps the full 64-bit width
        // from overflowing.
        total =
            qint64(qMin(quint64(lastRow) - quint64(firstRow), quint64(bytes / minRowBytes))) + 1;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    db = nullptr;

    // A long recording is read in parts side by side, each on a connection of its own.
    const int parts = int(qBound<qint64>(1, total / 100000, 4));
    // Ids 1 to 250,000 make 2 parts with a span of 125,000: 1 to 125,000 and 125,001 to 250,000.
    // The 1 added makes up for the division rounding down. The split goes by id, so sparse ids
    // give uneven parts.
    const quint64 span = (quint64(lastRow) - quint64(firstRow)) / quint64(parts) + 1;
    std::vector<LoadedRecording> loaded;
    for (int part = 0; part < parts; ++part)
        loaded.push_back(recording->part());
    // Each reading thread writes only its own element of loaded, results and details, so these
    // need no lock. They have their full size before the first thread starts, as growing would
    // move the elements.
    std::vector<int> results(static_cast<size_t>(parts), SQLITE_DONE);
    std::vector<QString> details(static_cast<size_t>(parts));
    std::atomic<qint64> done{0};
    std::vector<std::thread> threads;
    int counted = SQLITE_ROW;
    QString countDetail;
    threads.emplace_back([&] { counted = countRows(fileName, &countDetail); });
    for (int part = 0; part < parts; ++part) {
        threads.emplace_back([&, part] {
            // Unsigned, as ids may run from far below zero to far above it and a signed sum could
            // overflow. The last part ends at lastRow itself, since the rounded span may reach
            // past it.
            const qint64 first = qint64(quint64(firstRow) + span * quint64(part));
            const qint64 last = part == parts - 1 ? lastRow : qint64(quint64(first) + span - 1);
            results[size_t(part)] = readRows(fileName, first, last, &loaded[size_t(part)],
                                             &details[size_t(part)], &done, total);
        });
    }
    // The threads use this function's locals by reference, so every one is joined before any
    // return.
    for (std::thread &thread : threads)
        thread.join();
    // Asked before the results, because readRows gives SQLITE_DONE for a part that was cut short
    // by a cancel.
    if (canceled())
        return Result::Canceled;
    for (int part = 0; part < parts; ++part) {
        const int step = results[size_t(part)];
        if (step != SQLITE_DONE) {
            m_detail = details[size_t(part)];
            return step == SQLITE_BUSY || step == SQLITE_LOCKED ? Result::Locked : Result::Damaged;
        }
    }
    // SQLITE_ROW is success here, as countRows stops at the single row of its answer. A failed
    // count rejects the file even when all parts were read.
    if (counted != SQLITE_ROW) {
        m_detail = countDetail;
        return counted == SQLITE_BUSY || counted == SQLITE_LOCKED ? Result::Locked
                                                                  : Result::Damaged;
    }
    // The parts are in ascending order of ids and each was read in that order, so appending them
    // in turn keeps the order of the table.
    for (LoadedRecording &part : loaded)
        recording->append(std::move(part));
    return finished(*recording, m_progress);
}

int RecordingReader::countRows(const QString &fileName, QString *detail)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    int step = openStatement(fileName, "SELECT count(*) FROM readings", &db, &statement);
    if (step == SQLITE_OK)
        step = sqlite3_step(statement);
    if (step != SQLITE_ROW)
        *detail = QString::fromUtf8(sqlite3_errmsg(db));
    // After a failed preparation statement is null, which sqlite3_finalize accepts, so one way out
    // serves both cases.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return step;
}

int RecordingReader::readRows(const QString &fileName, qint64 first, qint64 last,
                              LoadedRecording *recording, QString *detail,
                              std::atomic<qint64> *done, qint64 total)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    int step =
        openStatement(fileName, "SELECT * FROM readings WHERE rowid BETWEEN ? AND ? ORDER BY rowid",
                      &db, &statement);
    if (step != SQLITE_OK) {
        *detail = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return step;
    }
    sqlite3_bind_int64(statement, 1, first);
    sqlite3_bind_int64(statement, 2, last);
    const int columns = sqlite3_column_count(statement);
    // The names are looked up once for the part, not again for each row.
    std::vector<int> fieldOfColumn;
    const int valueField = ReadingParser::fieldOf("value");
    for (int column = 0; column < columns; ++column)
        fieldOfColumn.push_back(ReadingParser::fieldOf(sqlite3_column_name(statement, column)));
    // The range bounds a part with dense ids, total one with sparse ids. The empty table's range,
    // 0 to -1, wraps to 0 and reserves nothing.
    if (!recording->packing)
        recording->readings.reserve(size_t(
            std::min({quint64(last) - quint64(first) + 1, quint64(total), quint64(100000000)})));

    ReadingParser parser;
    qint64 rows = 0;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        if (++rows % reportEvery == 0) {
            // Leaves step at SQLITE_ROW, by which the code after the loop knows a cancel from an
            // end or an error.
            if (canceled())
                break;
            // fetch_add gives the count before the addition, so the batch is added once more. done
            // is shared by the parts, so the progress covers them all.
            report(done->fetch_add(reportEvery) + reportEvery, total);
        }
        ReadingParser::Fields values;
        for (int column = 0; column < columns; ++column) {
            const int field = fieldOfColumn[size_t(column)];
            if (field < 0)
                continue;
            const int type = sqlite3_column_type(statement, column);
            // A null leaves the field unset, as a null in a JSON line does.
            if (type == SQLITE_NULL)
                continue;
            if (field == valueField && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
                values.valueIsNumber = true;
                values.valueNumber = sqlite3_column_double(statement, column);
                continue;
            }
            // The flags, as the library would write them, without its conversion.
            if (type == SQLITE_INTEGER) {
                // Only 0 and 1 take the short way; other integers go on to the conversion to text
                // below.
                const sqlite3_int64 number = sqlite3_column_int64(statement, column);
                if (number == 0 || number == 1) {
                    values.set(field, number == 1 ? "1" : "0", 1);
                    continue;
                }
            }
            const auto *text =
                reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            // Asked after sqlite3_column_text, so that it is the length of the converted text. The
            // pointer lasts until the next step, and the parser reads values before that.
            values.set(field, text, sqlite3_column_bytes(statement, column));
        }
        Reading reading;
        if (parser.read(values, &reading))
            recording->keep(std::move(reading));
        else
            ++recording->skipped;
    }
    if (step == SQLITE_ROW)
        step = SQLITE_DONE; // canceled
    if (step != SQLITE_DONE)
        *detail = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return step;
}
