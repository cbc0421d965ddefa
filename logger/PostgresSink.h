// SPDX-License-Identifier: GPL-3.0-or-later
// Readings into the tables "runs" and "readings" of a PostgreSQL database, committed in batches
// by a thread of its own; while the database is away they wait in a bounded queue.
#pragma once

#include "ReadingQueue.h"
#include "ReadingSink.h"
#include "RunInfo.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct pg_conn;

class PostgresSink : public QObject, public ReadingSink
{
    Q_OBJECT

public:
    // A batch is committed at this many readings, or when its oldest has waited CommitMs.
    static constexpr int BatchSize = 20000;
    static constexpr int CommitMs = 250;

    // url: a libpq address (postgresql://user@host:port/db?sslmode=verify-full) or key=value
    // text; the password comes from ~/.pgpass or PGPASSWORD, as libpq reads them.
    PostgresSink(const QString &url, int queueLimit, QObject *parent = nullptr);
    ~PostgresSink() override;
    PostgresSink(const PostgresSink &) = delete;
    PostgresSink &operator=(const PostgresSink &) = delete;

    // Empty for a usable address; otherwise why it is refused (a password in it shows in the
    // process list), in one line.
    static QString checkUrl(const QString &url);

    // Lines for standard error: the start and end of an outage, readings dropped from a full
    // queue.
    void setReporter(std::function<void(const QString &)> report) { m_report = std::move(report); }
    // The run of write(); its row is stored with its first reading.
    void setRun(const RunInfo &run) { m_run = run; }
    // Connects and creates the tables when missing. False when the login or the server's
    // certificate is refused, or the tables are not this program's; a server that is not
    // reachable yet is an outage, and readings wait for it.
    bool open();
    bool write(const Reading &reading) override;
    bool writeOf(const RunInfo &run, qint64 seq, const Reading &reading) override;
    // Asks for a commit of what waits, and reports drops; does not wait for the database.
    bool sync() override;
    // Stores what waits while the database keeps taking it, then disconnects.
    bool finish() override;
    // The run's row is marked as ended cleanly at finish().
    void setEndedCleanly() { m_endedCleanly = true; }

    // Readings not yet committed.
    qint64 pending() const;
    // "host:port/database" for lines, without user or password.
    QString serverName() const { return m_name; }

signals:
    // The database refused the login or the readings for good: retrying cannot help. Comes
    // once, after open() succeeded.
    void failed();

private:
    struct Batch;

    bool queue(const RunInfo &run, qint64 seq, const Reading &reading);
    // A new connection with the tables checked; nullptr with a reason, final when no retry
    // can mend it.
    pg_conn *connectOnce(QString *reason, bool *final) const;
    void run();
    // Sends one batch in one transaction; false with a reason, final when retrying cannot help.
    bool store(const Batch &batch, QString *reason, bool *final);
    // One try: direct copies into "readings" and fails with repeated set when a reading is
    // there already.
    bool attempt(const Batch &batch, bool direct, QString *reason, bool *final, bool *repeated);
    bool markEnded(QString *reason);
    void outageBegins(const QString &reason);
    void failFromWorker(const QString &line);
    void reportLater(const QString &line);
    void report(const QString &line);

    QString m_url;
    QString m_name;
    RunInfo m_run;
    std::function<void(const QString &)> m_report;
    QByteArray m_line; // reused by write()
    qint64 m_sequence = 0;
    QSet<QByteArray> m_knownRuns; // the caller's thread only
    bool m_ownRunKnown = false;
    bool m_endedCleanly = false;
    bool m_opened = false;

    // Shared with the worker thread, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;     // to the worker
    std::condition_variable m_progress; // to finish()
    ReadingQueue m_queue;
    std::vector<RunInfo> m_runsToStore;
    qint64 m_oldestSince = 0; // steady clock, ms, when the queue last became non-empty
    bool m_flush = false;
    bool m_stop = false;
    // Readings the worker has stored; committed() follows it at each sync.
    qint64 m_stored = 0;
    qint64 m_outageSince = 0; // steady clock, ms; 0: no outage
    bool m_everConnected = false;
    std::atomic<bool> m_failed{false};

    pg_conn *m_conn = nullptr; // the worker's while it runs
    std::thread m_worker;
};
