// SPDX-License-Identifier: GPL-3.0-or-later
// Writes recordings into journals on a thread of its own, committed at least every quarter second.
#pragma once

#include "LocalOffsetCache.h"
#include "RunInfo.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class DmmData;
struct sqlite3;
struct sqlite3_stmt;

class JournalWriter
{
public:
    // failed is called on the writer's thread, once a journal, with the reason; with an empty
    // reason when a journal is written again after one that failed.
    // A folder holds the newest journals up to keepBytes in all.
    JournalWriter(const QString &folder, qint64 keepBytes,
                  std::function<void(const QString &reason)> failed);
    // Ends the open journal cleanly and waits for everything handed over to be written.
    ~JournalWriter();

    // Ends the open journal cleanly and starts the journal fileName for run.
    void open(const QString &fileName, const RunInfo &run, int functionCode);
    // Takes ownership of the reading, which the writer's thread turns into a row and deletes:
    // the caller's thread only hands it over.
    void append(const DmmData *data);
    // Ends the open journal cleanly.
    void close();
    // Returns once everything handed over so far is on disk.
    void flush();

    static constexpr int commitIntervalMs = 250;

private:
    struct Task
    {
        enum Kind { Open, Rows, Close } kind;
        QString fileName;
        RunInfo run;
        int functionCode = 0;
        std::vector<const DmmData *> rows;
    };

    void run();
    void process(Task &task);
    bool startJournal(const Task &task);
    void insertRows(const std::vector<const DmmData *> &rows);
    void commit();
    void endJournal();
    void fail(const QString &what);

    QString m_folder;
    qint64 m_keepBytes;
    std::function<void(const QString &)> m_failed;
    bool m_lastFailed = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Task> m_tasks;
    bool m_stop = false;
    bool m_busy = false;
    std::thread m_thread;

    // The writer thread's own.
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    bool m_inTransaction = false;
    RunInfo m_run;
    QByteArray m_timeBuffer;
    LocalOffsetCache m_offsets;
};
