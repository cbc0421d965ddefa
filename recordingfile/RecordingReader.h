// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a whole recording: a journal or logger database, a CSV file or a JSON Lines file.
#pragma once

#include "LoadedRecording.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <vector>

class QIODevice;
class ReadingParser;

class RecordingReader
{
public:
    enum class Result {
        Read,         // at least one reading
        Canceled,     // cancel was set
        NotRecording, // not a file of readings
        Damaged,      // a file of readings that cannot be read
        Empty,        // a file of readings without any
        Unreadable,   // the file cannot be opened
        Locked,       // a journal another window is writing
    };

    // progress runs from 0 to 1000 while the file is read; cancel is polled. Both may be null.
    RecordingReader(std::atomic<int> *progress = nullptr,
                    const std::atomic<bool> *cancel = nullptr);

    // Text files are read as a stream, in bounded memory beside the readings.
    Result read(const QString &fileName, LoadedRecording *recording);
    // The text forms, from memory. A line that is not a reading is skipped and counted.
    Result readCsv(const QByteArray &data, LoadedRecording *recording);
    Result readJsonLines(const QByteArray &data, LoadedRecording *recording);
    Result readDatabase(const QString &fileName, LoadedRecording *recording);

    // What the database library said about a damaged database.
    QString detail() const { return m_detail; }

    static bool isDatabase(const QByteArray &head);

private:
    enum class Text { Either, Csv, JsonLines };
    struct CsvColumns
    {
        // The reading's field of each column, -1 for one left aside.
        std::vector<int> fieldOfColumn;
    };
    Result readText(QIODevice *device, qint64 total, Text kind, LoadedRecording *recording);
    static bool readCsvHeader(const QByteArray &line, CsvColumns *columns);
    static bool readCsvFields(const std::vector<QByteArray> &fields, const CsvColumns &columns,
                              ReadingParser *parser, Reading *reading);
    static bool readJsonLine(const QByteArray &line, ReadingParser *parser, Reading *reading);

    bool canceled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }
    void report(qint64 done, qint64 total);
    // Counts the rows of the readings table on a connection of this thread's own: SQLITE_ROW
    // when all could be counted.
    static int countRows(const QString &fileName, QString *detail);
    // The rows first to last of the readings table, on a connection of this thread's own;
    // SQLITE_DONE when every one was read.
    int readRows(const QString &fileName, qint64 first, qint64 last, LoadedRecording *recording,
                 QString *detail, std::atomic<qint64> *done, qint64 total);

    std::atomic<int> *m_progress;
    const std::atomic<bool> *m_cancel;
    QString m_detail;
};
