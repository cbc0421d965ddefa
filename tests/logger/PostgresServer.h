// SPDX-License-Identifier: GPL-3.0-or-later
// A private PostgreSQL cluster in a folder of its own on a free loopback port, made, started,
// stopped and removed by a test or benchmark.
#pragma once

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

class PostgresServer
{
public:
    struct Options
    {
        // Set: the user "lab" logs in with this password (SCRAM); otherwise without one.
        QString password;
        // TLS with a certificate for IP 127.0.0.1, signed by a CA made for this server.
        bool tls = false;
        // Durable commits, as a real server keeps them; tests leave them off for speed.
        bool durable = false;
    };

    PostgresServer();
    explicit PostgresServer(const Options &options);
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // Empty when the server's programs are installed; otherwise why a test is skipped.
    static QString unavailable();

    // The first start makes the cluster and its database "lab" and picks the port; a restart
    // keeps both.
    bool start();
    // crash: stopped at once, as a machine that loses power (the cluster recovers at the next
    // start); otherwise a clean stop.
    void stop(bool crash = true);
    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    // postgresql://lab@127.0.0.1:PORT/DATABASE, with verify-full TLS against caFile when set.
    QString url(const QString &caFile = {}, const QString &database = "lab") const;
    // Another database of the user "lab".
    bool createDatabase(const QString &name);
    // With TLS: "ca.pem" (the server's CA), "other-ca.pem" (a CA nobody uses).
    QString file(const QString &name) const;
    // The rows of a query as the superuser, each as its columns' texts ("NULL" for NULL); an
    // empty list and error() set when it fails.
    QList<QStringList> query(const QString &sql, const QString &database = "lab");

private:
    bool initialise();
    bool run(const QString &program, const QStringList &arguments, bool asServerUser);
    QString adminConnection(const QString &database) const;
    bool exec(const QString &sql);

    Options m_options;
    QTemporaryDir m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_running = false;
    QString m_error;
};
