// SPDX-License-Identifier: GPL-3.0-or-later
// Writes recordings into journals on a thread of its own, committed by size or by time.
#pragma once

#include "LocalOffsetCache.h"
#include "RunInfo.h"

#include <QString>
#include <atomic>
#include <chrono>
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
    // Readings committed to the journals so far, all journals together; from any thread.
    qint64 committedReadings() const { return m_committed.load(std::memory_order_acquire); }

    // A reading is on disk at most this long after it was handed over, at the meter's pace,
    // and a little more at full speed, where a transaction also ends at commitRows readings:
    // a commit then never waits for a long batch to be written first. Each commit syncs the
    // disk, so at the meter's pace the interval sets the syncs per second; it leaves the
    // commit itself room within the second a crash may cost.
    static constexpr int commitIntervalMs = 500;
    static constexpr int commitRows = 4096;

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
    bool beginTransaction();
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
    // Readings in m_tasks.
    int m_queuedRows = 0;
    bool m_stop = false;
    bool m_busy = false;
    bool m_flushing = false;
    // Rows are inserted but not yet committed.
    bool m_uncommitted = false;
    // The writer sleeps without a time-out: nothing is pending.
    bool m_sleeping = false;
    std::thread m_thread;
    std::atomic<qint64> m_committed{0};

    // The writer thread's own.
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    bool m_inTransaction = false;
    int m_rowsInTransaction = 0;
    std::chrono::steady_clock::time_point m_commitDue;
    RunInfo m_run;
    QByteArray m_timeBuffer;
    LocalOffsetCache m_offsets;
};
