// SPDX-License-Identifier: GPL-3.0-or-later
// A private PostgreSQL cluster in a folder of its own on a free loopback port, made, started,
// stopped and removed by a test or benchmark.
#include "PostgresServer.h"

#include "TestServers.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// initdb refuses to run as root; as root the cluster belongs to the system's postgres user.
const char *const serverUser = "postgres";

bool asRoot()
{
    return ::geteuid() == 0;
}

// Changes the owner of this one path, not of what is inside it. False when the user does not exist
// or the change is refused.
bool giveToServerUser(const QString &path)
{
    const passwd *user = ::getpwnam(serverUser);
    return user && ::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

} // namespace

PostgresServer::PostgresServer() : PostgresServer(Options()) {}

PostgresServer::PostgresServer(const Options &options) : m_options(options)
{
    // The newest installed version, e.g. /usr/lib/postgresql/15/bin.
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    // Numeric order puts 9.6 before 15, where plain text order would put 15 first.
    std::sort(versions.begin(), versions.end(), numeric);
    // Later matches replace earlier ones, so the highest version with both programs wins: with 13
    // complete and 15 lacking initdb, 13 is used. With no match m_bin stays empty, which
    // unavailable() and initialise() test for.
    for (const QString &version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFile::exists(bin + QStringLiteral("/initdb")) &&
            QFile::exists(bin + QStringLiteral("/pg_ctl")))
            m_bin = bin;
    }
}

PostgresServer::~PostgresServer()
{
    // The folder is deleted right afterwards, so a clean shutdown would only cost time; the server
    // must be gone before its files are.
    stop(true);
}

QString PostgresServer::unavailable()
{
    // A temporary object runs the constructor's search; it starts no server.
    if (PostgresServer().m_bin.isEmpty())
        return QStringLiteral("the PostgreSQL server's programs (initdb, pg_ctl; Debian package "
                              "postgresql) are not installed");
    if (asRoot() && !::getpwnam(serverUser))
        return QStringLiteral("running as root, and there is no user 'postgres' to run the "
                              "PostgreSQL server as");
    return {};
}

QString PostgresServer::file(const QString &name) const
{
    return m_dir.filePath(name);
}

QString PostgresServer::url(const QString &caFile, const QString &database) const
{
    QString url = QStringLiteral("postgresql://lab@127.0.0.1:%1/%2").arg(m_port).arg(database);
    if (!caFile.isEmpty())
        url += QStringLiteral("?sslmode=verify-full&sslrootcert=%1").arg(caFile);
    else if (!m_options.tls)
        url += QStringLiteral("?sslmode=disable");
    return url;
}

QString PostgresServer::adminConnection(const QString &database) const
{
    // Works for every choice of options: pg_hba.conf lets postgres in without a password, and its
    // "host" lines also accept unencrypted connections when the server has TLS.
    return QStringLiteral("host=127.0.0.1 port=%1 user=postgres dbname=%2 sslmode=disable")
        .arg(m_port)
        .arg(database);
}

// Runs one statement on a connection of its own, outside a transaction block, as CREATE DATABASE
// requires.
bool PostgresServer::exec(const QString &sql)
{
    PGconn *conn = PQconnectdb(adminConnection(QStringLiteral("postgres")).toUtf8().constData());
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    // Only statements that return no rows count as done; a SELECT has another status and belongs
    // in query(). A failed connection ends up here too, because its result is not a success, and
    // PQclear accepts a null result.
    const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!done)
        m_error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    PQclear(result);
    PQfinish(conn);
    return done;
}

bool PostgresServer::createDatabase(const QString &name)
{
    // The name is not quoted, so PostgreSQL folds it to lower case, while url() keeps it as given;
    // use lower-case names.
    return exec(QStringLiteral("CREATE DATABASE %1 OWNER lab").arg(name));
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, bool asServerUser)
{
    const QString path = m_bin + QLatin1Char('/') + program;
    // As root the program runs through runuser; "--" keeps options such as -D from being read as
    // runuser's own.
    if (asServerUser && asRoot())
        return TestServers::run(m_dir.path(), QStringLiteral("runuser"),
                                QStringList{"-u", serverUser, "--", path} + arguments, &m_error);
    return TestServers::run(m_dir.path(), path, arguments, &m_error);
}

// Builds the cluster in "db" up to the point where pg_ctl can start it. The port must be set
// already, since it is written into the configuration.
bool PostgresServer::initialise()
{
    if (!m_dir.isValid() || m_bin.isEmpty()) {
        m_error = m_bin.isEmpty() ? unavailable() : QStringLiteral("no temporary folder");
        return false;
    }
    // The server's user must reach its folders inside this one.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
    // Made here because, as root, the server's user may not create anything in the enclosing
    // folder. "db" holds the cluster, "sock" the socket and the server's log.
    QDir(m_dir.path()).mkdir(QStringLiteral("db"));
    QDir(m_dir.path()).mkdir(QStringLiteral("sock"));
    if (asRoot() && (!giveToServerUser(file("db")) || !giveToServerUser(file("sock")))) {
        m_error = QStringLiteral("cannot give the cluster's folders to the user postgres");
        return false;
    }
    // The superuser's name must match the one in adminConnection(). The C locale sorts text by
    // bytes, so results do not depend on the machine's language settings. The trust setting
    // applies only until pg_hba.conf is replaced below.
    if (!run(QStringLiteral("initdb"),
             {"-D", file("db"), "-A", "trust", "-U", "postgres", "--no-sync", "-E", "UTF8",
              "--locale=C"},
             true))
        return false;
    // The superuser gets in without a password; "lab" with one when the test gives one.
    QString hba = QStringLiteral("local all all trust\n"
                                 "host all postgres 127.0.0.1/32 trust\n");
    // PostgreSQL takes the first line that matches, so the line for postgres has to come before
    // this one; otherwise the superuser would be asked for a password too.
    hba += m_options.password.isEmpty() ? QStringLiteral("host all all 127.0.0.1/32 trust\n")
                                        : QStringLiteral("host all all 127.0.0.1/32 "
                                                         "scram-sha-256\n");
    QString config = QStringLiteral("listen_addresses = '127.0.0.1'\n"
                                    "port = %1\n"
                                    "unix_socket_directories = '%2'\n"
                                    "max_connections = 100\n"
                                    "shared_buffers = 64MB\n")
                         .arg(m_port)
                         .arg(file("sock"));
    // Without fsync a commit still reaches the system's cache before it is confirmed, so it
    // survives the server's crash stop; only a crash of the machine would lose it.
    if (!m_options.durable)
        config += QStringLiteral("fsync = off\nfull_page_writes = off\n");
    if (m_options.tls) {
        if (!TestServers::makeCertificates(m_dir.path(), &m_error))
            return false;
        // The key must belong to the server's user and be readable by it alone.
        for (const char *name : {"server.pem", "server.key"}) {
            // QFile::copy does not overwrite an existing file.
            QFile::remove(file("db/") + QLatin1String(name));
            if (!QFile::copy(file(QLatin1String(name)), file("db/") + QLatin1String(name)) ||
                (asRoot() && !giveToServerUser(file("db/") + QLatin1String(name)))) {
                m_error = QStringLiteral("cannot give the server its certificate");
                return false;
            }
        }
        // Done after the copy, which carries over the source's permissions. PostgreSQL refuses to
        // start with a key that others can read; this leaves mode 0600.
        QFile::setPermissions(file("db/server.key"), QFile::ReadOwner | QFile::WriteOwner);
        // Relative names are looked up in the data directory, "db", where the copies are.
        config += QStringLiteral("ssl = on\nssl_cert_file = 'server.pem'\n"
                                 "ssl_key_file = 'server.key'\n");
    }
    // postgresql.auto.conf is read after postgresql.conf, so these values win and initdb's own
    // file can stay as it is. Both files already exist after initdb, so rewriting them keeps the
    // server user as their owner.
    for (const auto &[name, text] :
         {std::pair<QString, QString>{"db/pg_hba.conf", hba},
          std::pair<QString, QString>{"db/postgresql.auto.conf", config}}) {
        QFile out(file(name));
        // The flush brings out a write error, such as a full disk, while it can still be reported.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) < 0 ||
            !out.flush()) {
            m_error = QStringLiteral("cannot write %1: %2").arg(name, out.errorString());
            return false;
        }
    }
    return true;
}

bool PostgresServer::start()
{
    // Port 0 means there is no cluster yet. Later starts skip the set-up, so data, role and port
    // stay the same.
    const bool first = m_port == 0;
    if (first) {
        m_port = TestServers::freePort();
        if (!initialise())
            return false;
    }
    // "-w" returns only when the server accepts connections, or fails after 60 seconds, so the
    // statements below can connect at once. The log goes into "sock", where the server's user may
    // write.
    if (!run(QStringLiteral("pg_ctl"),
             {"-D", file("db"), "-w", "-t", "60", "-l", file("sock/server.log"), "start"}, true)) {
        // Adds up to the last 2000 bytes of the server's log to the tool's message, or nothing
        // when the log cannot be opened.
        m_error +=
            QStringLiteral("; log: ") + QString::fromLocal8Bit([this] {
                QFile log(file("sock/server.log"));
                return log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : QByteArray();
            }());
        return false;
    }
    // Set before the role and database are made, so the server is still stopped if one of them
    // fails.
    m_running = true;
    if (first) {
        const QString role =
            m_options.password.isEmpty()
                ? QStringLiteral("CREATE ROLE lab LOGIN")
                : QStringLiteral("CREATE ROLE lab LOGIN PASSWORD '%1'").arg(m_options.password);
        // The role comes first, because the database names it as owner.
        if (!exec(role) || !createDatabase(QStringLiteral("lab")))
            return false;
    }
    return true;
}

void PostgresServer::stop(bool crash)
{
    if (!m_running)
        return;
    // "immediate" ends without a checkpoint, so the next start replays the write-ahead log; "fast"
    // disconnects clients and writes everything out first. "-w" waits for the end, so a restart or
    // the folder's removal does not meet a live server.
    run(QStringLiteral("pg_ctl"),
        {"-D", file("db"), "-w", "-t", "60", "-m", crash ? "immediate" : "fast", "stop"}, true);
    m_running = false;
}

QList<QStringList> PostgresServer::query(const QString &sql, const QString &database)
{
    QList<QStringList> rows;
    PGconn *conn = PQconnectdb(adminConnection(database).toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        m_error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        return rows;
    }
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    // A SELECT that finds nothing also has this status and gives an empty list, so the row count
    // alone does not show a failure.
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        m_error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    } else {
        for (int row = 0; row < PQntuples(result); ++row) {
            QStringList columns;
            // PQgetvalue returns an empty string for NULL, so PQgetisnull has to tell them apart:
            // SELECT 1, NULL, '' becomes "1", "NULL" and "".
            for (int column = 0; column < PQnfields(result); ++column)
                columns << (PQgetisnull(result, row, column)
                                ? QStringLiteral("NULL")
                                : QString::fromUtf8(PQgetvalue(result, row, column)));
            rows << columns;
        }
    }
    // The values were copied into QStrings above; the pointers from PQgetvalue end with the
    // result.
    PQclear(result);
    PQfinish(conn);
    return rows;
}
