// SPDX-License-Identifier: GPL-3.0-or-later
// An application directory of its own for dv215340-log, with one meter plug-in in its Lib/.
#include "LoggerApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sqlite3.h>

// Sets up a temporary application directory holding the logger's two executables and one plug-in
// under Lib/, and runs the logger there with a separate working directory. setScript() has to come
// before start() or run(), since the script's path reaches the process through its environment.
// The free functions below then examine what a run left behind: text lines, CSV fields, raw bytes,
// database rows and the signal masks of a live process.
LoggerApp::LoggerApp(const QString &plugin) : m_env(QProcessEnvironment::systemEnvironment())
{
    // Settings inherited from the shell that runs the tests must not choose the meter.
    m_env.remove(QStringLiteral("DV215340_SIMULATION"));
    m_env.remove(QStringLiteral("DMM_SCRIPTED_METER"));
    // Order counts: Lib must exist before the plug-in is copied, as QFile::copy makes no
    // directories. The first failure skips the rest and leaves m_valid false.
    m_valid = m_app.isValid() && m_work.isValid() && QDir(m_app.path()).mkdir("Lib") &&
              QFile::copy(QStringLiteral(LOGGER_EXECUTABLE), m_app.filePath("dv215340-log")) &&
              QFile::copy(QStringLiteral(LOGGER_PROGRAM), m_app.filePath("dv215340-log-main")) &&
              QFile::copy(plugin, m_app.filePath("Lib/" + QFileInfo(plugin).fileName()));
}

QStringList LoggerApp::workFiles() const
{
    QStringList files = QDir(m_work.path()).entryList(QDir::Files, QDir::Name);
    // The script and its call record are the test's own files, not output of the logger.
    files.removeAll(QStringLiteral("script.jsonl"));
    files.removeAll(QStringLiteral("script.jsonl.calls"));
    return files;
}

void LoggerApp::setScript(const QStringList &lines)
{
    QFile file(path("script.jsonl"));
    if (file.open(QIODevice::WriteOnly))
        file.write(lines.join('\n').toUtf8() + '\n');
    m_env.insert(QStringLiteral("DMM_SCRIPTED_METER"), file.fileName());
}

QStringList LoggerApp::calls() const
{
    return fileLines(path("script.jsonl.calls"));
}

void LoggerApp::start(QProcess *process, const QStringList &arguments) const
{
    // Returns without waiting; the caller owns the process and must see it to its end.
    process->setProgram(m_app.filePath("dv215340-log"));
    process->setArguments(arguments);
    process->setWorkingDirectory(m_work.path());
    process->setProcessEnvironment(m_env);
    process->start();
}

LoggerApp::Result LoggerApp::run(const QStringList &arguments, int timeoutMs) const
{
    QProcess process;
    start(&process, arguments);
    Result result;
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        // The second wait lets the killed process end before its output is read; finished stays
        // false, and the exit code becomes -1 because a kill is no normal exit.
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QStringList fileLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // The text "a\nb\n" splits into "a", "b" and an empty string, which is dropped. Only one is
    // removed, so a blank line at the end of the file survives, and an empty file gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

bool waitForLines(const QString &fileName, int lines, int timeoutMs)
{
    // Reads the file afresh at each poll. A last line without its newline counts too, so it may
    // still be incomplete.
    return QTest::qWaitFor([&] { return fileLines(fileName).size() >= lines; }, timeoutMs);
}

// One RFC 4180 record into its fields.
QStringList csvFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // Has to precede the plain quote case, or a doubled quote would close and reopen the
        // field. The record "a,""b""",c gives the fields a,"b" and c.
        if (quoted && c == '"' && i + 1 < line.size() && line.at(i + 1) == '"') {
            field += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // No comma follows the last field, so it is added here; an empty line gives one empty field.
    fields << field;
    return fields;
}

QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened and an empty one give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool signalHeld(qint64 pid, int number)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // Blocked or caught counts as held; a signal that is merely ignored does not. Both labels
        // are seven characters long, which mid(7) relies on.
        if (line.startsWith("SigBlk:") || line.startsWith("SigCgt:")) {
            const quint64 mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
            // Signal n is bit n - 1 of the hex mask: for 15 that is bit 14, or 0x4000. The number
            // must be at least 1.
            if (mask & (quint64(1) << (number - 1)))
                return true;
        }
    }
    return false;
}

// Rows of a query, each as its columns' texts; NULL is "NULL".
QList<QStringList> query(const QString &fileName, const char *sql)
{
    QList<QStringList> rows;
    sqlite3 *db = nullptr;
    // Read-only, so a missing database is not created. A failed open or a bad statement returns no
    // rows, just like an empty result.
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QStringList row;
                for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                    // SQLite's text is valid only until the next step, so it is copied into the
                    // row at once.
                    const auto *text =
                        reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                    row << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
                }
                rows << row;
            }
        }
        // Must come before the close, which SQLite refuses while a statement is open; a null
        // statement does no harm.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}
