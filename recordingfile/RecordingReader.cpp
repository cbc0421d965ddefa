// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a whole recording: a journal or logger database, a CSV file or a JSON Lines file.
#include "RecordingReader.h"

#include "ReadingParser.h"
#include "RecordingTable.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <iterator>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

constexpr int reportEvery = 4096;
constexpr int busyTimeoutMs = 5000;

const char databaseMagic[] = "SQLite format 3";

// One CSV record (RFC 4180; quoted fields may hold commas, quotes and line ends) from pos on.
// Unquoted fields point into data; quoted ones are unescaped into copies. False on a quote
// that does not close or text after a closing quote.
bool nextCsvRecord(const QByteArray &data, int *pos, std::vector<QByteArray> *fields)
{
    fields->clear();
    const char *text = data.constData();
    const int size = data.size();
    int i = *pos;
    bool good = true;
    while (true) {
        if (i < size && text[i] == '"') {
            QByteArray field;
            ++i;
            bool closed = false;
            while (i < size) {
                if (text[i] == '"') {
                    if (i + 1 < size && text[i + 1] == '"') {
                        field.append('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field.append(text[i++]);
            }
            if (!closed)
                good = false;
            fields->push_back(field);
            if (i < size && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                good = false;
                while (i < size && text[i] != ',' && text[i] != '\n')
                    ++i;
            }
        } else {
            const int start = i;
            while (i < size && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                ++i;
            fields->push_back(QByteArray::fromRawData(text + start, i - start));
        }
        if (i < size && text[i] == ',') {
            ++i;
            continue;
        }
        // The record ends with CR LF, LF, a lone CR or the end of the data.
        if (i < size && text[i] == '\r')
            ++i;
        if (i < size && text[i] == '\n')
            ++i;
        break;
    }
    *pos = i;
    return good;
}

bool blank(const QByteArray &line)
{
    for (char c : line) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

RecordingReader::Result finished(const LoadedRecording &recording, std::atomic<int> *progress)
{
    if (progress)
        progress->store(1000);
    if (!recording.readings.empty())
        return RecordingReader::Result::Read;
    return recording.skipped > 0 ? RecordingReader::Result::Damaged
                                 : RecordingReader::Result::Empty;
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
    if (isDatabase(file.peek(sizeof databaseMagic))) {
        file.close();
        return readDatabase(fileName, recording);
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_detail = file.errorString();
        return Result::Unreadable;
    }
    for (char c : data) {
        if (c == '{')
            return readJsonLines(data, recording);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            break;
    }
    return readCsv(data, recording);
}

RecordingReader::Result RecordingReader::readCsv(const QByteArray &input,
                                                 LoadedRecording *recording)
{
    // A byte order mark that some programs put first.
    const QByteArray data = input.startsWith("\xEF\xBB\xBF") ? input.mid(3) : input;
    int pos = 0;
    std::vector<QByteArray> fields;
    if (!nextCsvRecord(data, &pos, &fields))
        return Result::NotRecording;
    std::vector<int> fieldOfColumn;
    ReadingParser::Fields header;
    for (const QByteArray &name : fields) {
        const int field = ReadingParser::fieldOf(name.trimmed());
        fieldOfColumn.push_back(field);
        if (field >= 0)
            header.set(field, nullptr, 0);
    }
    // The columns a reading cannot do without.
    for (const char *required : {"time", "function", "text"}) {
        if (!header.present[size_t(ReadingParser::fieldOf(required))])
            return Result::NotRecording;
    }
    ReadingParser parser;
    int records = 0;
    while (pos < data.size()) {
        if (++records % reportEvery == 0) {
            if (canceled())
                return Result::Canceled;
            report(pos, data.size());
        }
        const bool good = nextCsvRecord(data, &pos, &fields);
        if (fields.size() == 1 && fields[0].isEmpty())
            continue; // an empty line
        ReadingParser::Fields values;
        Reading reading;
        if (good && fields.size() == fieldOfColumn.size()) {
            for (size_t column = 0; column < fields.size(); ++column) {
                if (fieldOfColumn[column] >= 0)
                    values.set(fieldOfColumn[column], fields[column].constData(),
                               fields[column].size());
            }
            if (parser.read(values, &reading)) {
                recording->readings.push_back(std::move(reading));
                continue;
            }
        }
        ++recording->skipped;
    }
    return finished(*recording, m_progress);
}

RecordingReader::Result RecordingReader::readJsonLines(const QByteArray &data,
                                                       LoadedRecording *recording)
{
    ReadingParser parser;
    int lines = 0;
    int pos = 0;
    bool sawReading = false;
    while (pos < data.size()) {
        if (++lines % reportEvery == 0) {
            if (canceled())
                return Result::Canceled;
            report(pos, data.size());
        }
        int end = data.indexOf('\n', pos);
        if (end < 0)
            end = data.size();
        const QByteArray line = QByteArray::fromRawData(data.constData() + pos, end - pos);
        pos = end + 1;
        if (blank(line))
            continue;
        const QJsonDocument document =
            ReadingParser::membersNamedOnce(line) ? QJsonDocument::fromJson(line) : QJsonDocument();
        Reading reading;
        bool good = false;
        if (document.isObject())
            good = parser.readJson(document.object(), &reading);
        if (good) {
            sawReading = true;
            recording->readings.push_back(std::move(reading));
        } else {
            ++recording->skipped;
        }
    }
    if (!sawReading && recording->skipped > 0)
        return Result::NotRecording;
    return finished(*recording, m_progress);
}

RecordingReader::Result RecordingReader::readDatabase(const QString &fileName,
                                                      LoadedRecording *recording)
{
    sqlite3 *db = nullptr;
    // Read-only: a database another program still writes, or one on a medium without room.
    const int opened = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](Result result) {
        m_detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(opened));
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
    const bool known =
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) > 0;
    sqlite3_finalize(statement);
    if (!known) {
        sqlite3_close(db);
        return Result::NotRecording;
    }

    if (sqlite3_prepare_v2(db, RecordingTable::select, -1, &statement, nullptr) == SQLITE_OK) {
        if (sqlite3_step(statement) == SQLITE_ROW)
            recording->functionCode = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }

    qint64 total = 0;
    qint64 firstRow = 0;
    qint64 lastRow = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*), min(rowid), max(rowid) FROM readings", -1,
                           &statement, nullptr) != SQLITE_OK)
        return fail(Result::Damaged);
    if (sqlite3_step(statement) != SQLITE_ROW) {
        sqlite3_finalize(statement);
        return fail(Result::Damaged);
    }
    if (sqlite3_column_int64(statement, 0) > 0) {
        total = sqlite3_column_int64(statement, 0);
        firstRow = sqlite3_column_int64(statement, 1);
        lastRow = sqlite3_column_int64(statement, 2);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    db = nullptr;

    // A long recording is read in parts side by side, each on a connection of its own.
    const int parts = int(qBound<qint64>(1, total / 100000, 4));
    const qint64 span = (lastRow - firstRow) / parts + 1;
    std::vector<LoadedRecording> loaded(static_cast<size_t>(parts));
    std::vector<int> results(static_cast<size_t>(parts), SQLITE_DONE);
    std::vector<QString> details(static_cast<size_t>(parts));
    std::atomic<qint64> done{0};
    std::vector<std::thread> threads;
    for (int part = 0; part < parts; ++part) {
        threads.emplace_back([&, part] {
            const qint64 first = firstRow + span * part;
            const qint64 last = part == parts - 1 ? lastRow : first + span - 1;
            results[size_t(part)] = readRows(fileName, first, last, &loaded[size_t(part)],
                                             &details[size_t(part)], &done, total);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    if (canceled())
        return Result::Canceled;
    size_t count = 0;
    for (int part = 0; part < parts; ++part) {
        if (results[size_t(part)] != SQLITE_DONE) {
            m_detail = details[size_t(part)];
            return Result::Damaged;
        }
        count += loaded[size_t(part)].readings.size();
    }
    recording->readings.reserve(count);
    for (LoadedRecording &part : loaded) {
        std::move(part.readings.begin(), part.readings.end(),
                  std::back_inserter(recording->readings));
        recording->skipped += part.skipped;
    }
    return finished(*recording, m_progress);
}

int RecordingReader::readRows(const QString &fileName, qint64 first, qint64 last,
                              LoadedRecording *recording, QString *detail,
                              std::atomic<qint64> *done, qint64 total)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    int step = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (step == SQLITE_OK) {
        sqlite3_busy_timeout(db, busyTimeoutMs);
        step = sqlite3_prepare_v2(
            db, "SELECT * FROM readings WHERE rowid BETWEEN ? AND ? ORDER BY rowid", -1, &statement,
            nullptr);
    }
    if (step != SQLITE_OK) {
        *detail = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return step;
    }
    sqlite3_bind_int64(statement, 1, first);
    sqlite3_bind_int64(statement, 2, last);
    const int columns = sqlite3_column_count(statement);
    std::vector<int> fieldOfColumn;
    const int valueField = ReadingParser::fieldOf("value");
    for (int column = 0; column < columns; ++column)
        fieldOfColumn.push_back(ReadingParser::fieldOf(sqlite3_column_name(statement, column)));
    recording->readings.reserve(size_t(qBound<qint64>(0, last - first + 1, 100000000)));

    ReadingParser parser;
    qint64 rows = 0;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        if (++rows % reportEvery == 0) {
            if (canceled())
                break;
            report(done->fetch_add(reportEvery) + reportEvery, total);
        }
        ReadingParser::Fields values;
        for (int column = 0; column < columns; ++column) {
            const int field = fieldOfColumn[size_t(column)];
            if (field < 0)
                continue;
            const int type = sqlite3_column_type(statement, column);
            if (type == SQLITE_NULL)
                continue;
            if (field == valueField && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
                values.valueIsNumber = true;
                values.valueNumber = sqlite3_column_double(statement, column);
                continue;
            }
            const auto *text =
                reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            values.set(field, text, sqlite3_column_bytes(statement, column));
        }
        Reading reading;
        if (parser.read(values, &reading))
            recording->readings.push_back(std::move(reading));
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
