// SPDX-License-Identifier: GPL-3.0-or-later
// Writes recordings into journals on a thread of its own, committed by size or by time.
#include "JournalWriter.h"

#include "DmmData.h"
#include "JournalFolder.h"
#include "Reading.h"
#include "ReadingTable.h"
#include "RecordingTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <pthread.h>
#include <sqlite3.h>

// Takes recordings from the caller as a queue of open, rows and close tasks and writes them to
// SQLite on a single background thread. The mutex guards the queue and the flags around it, while
// the database handle, the insert statement and the transaction state belong to the writer thread
// and are used without it. Rows collect in an open transaction that is committed when it is full,
// due, flushed or ended. An error closes the journal, and later rows are discarded until the next
// open() starts another.
JournalWriter::JournalWriter(const QString &folder, qint64 keepBytes,
                             std::function<void(const QString &reason)> failed)
    : m_folder(folder), m_keepBytes(keepBytes), m_failed(std::move(failed))
{
    // Started in the body, not in the initializer list, so that run() finds the members already
    // constructed.
    m_thread = std::thread([this] {
        // Named, so that a profile or a debugger tells the journal's work apart.
        pthread_setname_np(pthread_self(), "journal");
        run();
    });
}

JournalWriter::~JournalWriter()
{
    // The close task is queued before m_stop is set, and run() leaves its loop only with an empty
    // queue, so readings still waiting are processed before the join.
    close();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

// Does not notify the thread: a sleeping writer takes the task up at the latest with the next
// append(), close() or flush(), so a failure to create the file is reported only then.
void JournalWriter::open(const QString &fileName, const RunInfo &run, int functionCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Task task{Task::Open, fileName, run, functionCode, {}};
    m_tasks.push_back(std::move(task));
}

// Hands the reading over to the writer, which deletes it whether or not it was stored; the caller
// must not use it afterwards.
void JournalWriter::append(const DmmData *data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the last task may take more rows. Joining an earlier one would move readings across an
    // open or a close into the wrong journal.
    if (m_tasks.empty() || m_tasks.back().kind != Task::Rows) {
        m_tasks.push_back(Task{Task::Rows, {}, {}, 0, {}});
        m_tasks.back().rows.reserve(1024);
    }
    m_tasks.back().rows.push_back(data);
    // The writer is woken only where it waits for this: at the meter's pace the first reading
    // after a quiet spell, at full speed a transaction's worth.
    ++m_queuedRows;
    // Equality, not at least: one wake-up per batch, as run() sets the count back to zero when it
    // takes the queue.
    if (m_sleeping || m_queuedRows == commitRows)
        m_wake.notify_one();
}

void JournalWriter::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(Task{Task::Close, {}, {}, 0, {}});
    m_wake.notify_one();
}

// Blocks until the queue is empty, the writer is between rounds and no transaction is open. With
// m_flushing set, run() commits without waiting for the due time.
void JournalWriter::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_flushing = true;
    m_wake.notify_all();
    m_idle.wait(lock, [this] { return m_tasks.empty() && !m_busy && !m_uncommitted; });
    m_flushing = false;
}

void JournalWriter::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        if (m_tasks.empty() && !m_uncommitted) {
            // Nothing pending: no time-out, so an idle window costs nothing here.
            if (m_stop)
                break;
            m_sleeping = true;
            m_wake.wait(lock, [this] { return !m_tasks.empty() || m_stop; });
            m_sleeping = false;
            continue;
        }
        // Rows gather until the open transaction is due or holds enough.
        if (m_uncommitted) {
            m_wake.wait_until(lock, m_commitDue, [this] {
                return m_stop || m_flushing || m_queuedRows >= commitRows ||
                       (!m_tasks.empty() && m_tasks.front().kind != Task::Rows);
            });
        }
        // The whole queue is taken in one swap and worked off unlocked, so append() does not wait
        // for the disk.
        std::deque<Task> tasks;
        tasks.swap(m_tasks);
        m_queuedRows = 0;
        m_busy = true;
        // Read while still locked; a stop or flush that arrives later is seen in the next round.
        const bool finish = m_stop || m_flushing;
        lock.unlock();
        for (Task &task : tasks)
            process(task);
        tasks.clear();
        if (finish || m_rowsInTransaction >= commitRows ||
            std::chrono::steady_clock::now() >= m_commitDue)
            commit();
        lock.lock();
        m_busy = false;
        // A copy made under the lock for flush(), since m_inTransaction itself changes while the
        // mutex is free.
        m_uncommitted = m_inTransaction;
        m_idle.notify_all();
    }
    lock.unlock();
    endJournal();
}

void JournalWriter::process(Task &task)
{
    switch (task.kind) {
    case Task::Open:
        // Must come first: startJournal() replaces m_run and m_db, which are needed to mark the
        // previous journal as ended.
        endJournal();
        if (!startJournal(task)) {
            fail(QDir::toNativeSeparators(m_folder));
        } else if (m_lastFailed) {
            m_lastFailed = false;
            // An empty reason tells the receiver that recording works again after a failure. The
            // callback runs on the writer thread, without the mutex.
            if (m_failed)
                m_failed(QString());
        }
        break;
    case Task::Rows:
        if (m_db)
            insertRows(task.rows);
        // Also frees rows that were skipped because no journal is open or an insert failed midway.
        qDeleteAll(task.rows);
        break;
    case Task::Close:
        endJournal();
        break;
    }
}

// On false, m_db may still be open: process() then calls fail(), which reads the error text from
// it and closes it.
bool JournalWriter::startJournal(const Task &task)
{
    m_run = task.run;
    if (!QDir().mkpath(m_folder))
        return false;
    if (sqlite3_open_v2(QFile::encodeName(task.fileName).constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return false;
    // Exclusive: another window must not take a journal being written for an interrupted one.
    // Synchronous=FULL: each commit is on the disk, also through a power cut.
    const char *setup = "PRAGMA locking_mode=EXCLUSIVE;"
                        "PRAGMA journal_mode=WAL;"
                        "PRAGMA synchronous=FULL;";
    // The tables, the run and its recording go into one transaction, so a crash leaves either all
    // of them or none.
    if (sqlite3_exec(m_db, setup, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, ReadingTable::schema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, RecordingTable::schema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        !m_run.insertInto(m_db))
        return false;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, RecordingTable::insert, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(statement, 1, m_run.id.constData(), m_run.id.size(), SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 2, task.functionCode);
    const bool inserted = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    if (!inserted || sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, ReadingTable::insert, -1, &m_insert, nullptr) != SQLITE_OK)
        return false;
    // Runs once the new file exists, so its size counts towards the limit while its name protects
    // it from removal.
    JournalFolder::prune(m_folder, task.fileName, m_keepBytes);
    return true;
}

bool JournalWriter::beginTransaction()
{
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(QDir::toNativeSeparators(m_folder));
        return false;
    }
    m_inTransaction = true;
    m_rowsInTransaction = 0;
    // Counted from the start of the transaction and not moved by later rows, so a steady trickle
    // of readings cannot put off the commit.
    m_commitDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(commitIntervalMs);
    return true;
}

void JournalWriter::insertRows(const std::vector<const DmmData *> &rows)
{
    for (const DmmData *data : rows) {
        // A writer that fell behind commits as it catches up, not once at the end.
        if (m_inTransaction && m_rowsInTransaction >= commitRows)
            commit();
        // A failed commit() just above has closed the database, hence the second look at m_db
        // inside the loop.
        if (!m_db || (!m_inTransaction && !beginTransaction()))
            return;
        // The writer owns the reading now, and a time with its offset fixed converts cheaply.
        auto *owned = const_cast<DmmData *>(data);
        owned->setDateTime(m_offsets.fixed(data->dateTime()));
        const Reading reading = Reading::fromData(*owned);
        ReadingTable::bind(m_insert, reading, m_run.id, &m_timeBuffer);
        const int step = sqlite3_step(m_insert);
        // Makes the statement ready for the next row; the outcome is kept in step beforehand.
        sqlite3_reset(m_insert);
        if (step != SQLITE_DONE) {
            fail(QDir::toNativeSeparators(m_folder));
            return;
        }
        ++m_rowsInTransaction;
    }
}

void JournalWriter::commit()
{
    if (!m_db || !m_inTransaction)
        return;
    // Cleared before the attempt, so after a failed COMMIT fail() skips its ROLLBACK and closing
    // the connection drops whatever is pending. Rows are added to m_committed only after success.
    m_inTransaction = false;
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QDir::toNativeSeparators(m_folder));
    else
        m_committed.fetch_add(m_rowsInTransaction, std::memory_order_release);
    m_rowsInTransaction = 0;
}

// Does nothing without an open journal, so a close after a failure is harmless. Both commit() and
// fail() can reset m_db, which is why it is tested again after them.
void JournalWriter::endJournal()
{
    if (!m_db)
        return;
    commit();
    if (m_db && !m_run.markEndedCleanly(m_db))
        fail(QDir::toNativeSeparators(m_folder));
    if (!m_db)
        return;
    // Finalized before closing, because sqlite3_close() refuses a connection that still has
    // statements.
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    sqlite3_close(m_db);
    m_db = nullptr;
}

// Reports the error and gives up the journal without marking it as cleanly ended. The message is
// fetched before the ROLLBACK, which would replace it.
void JournalWriter::fail(const QString &what)
{
    QString reason = what;
    if (m_db) {
        reason += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        if (m_inTransaction)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_inTransaction = false;
        m_rowsInTransaction = 0;
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
        sqlite3_close(m_db);
        m_db = nullptr;
    } else if (!QFileInfo(m_folder).isDir()) {
        reason += QStringLiteral(": the folder cannot be made");
    }
    // The rest of this recording stays in memory only.
    m_lastFailed = true;
    if (m_failed)
        m_failed(reason);
}
