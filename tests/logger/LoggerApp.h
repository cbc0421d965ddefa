// SPDX-License-Identifier: GPL-3.0-or-later
// An application directory of its own for dv215340-log, with one meter plug-in in its Lib/.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

class LoggerApp
{
public:
    struct Result
    {
        int exitCode = -1;
        bool finished = false;
        QByteArray out;
        QByteArray err;
    };

    // plugin: the built plug-in file; the copy keeps its file name.
    explicit LoggerApp(const QString &plugin);

    bool isValid() const { return m_valid; }
    // A file in the directory the logger runs in.
    QString path(const QString &name) const { return m_work.filePath(name); }
    // The files the logger left in its directory (the script and its call log aside).
    QStringList workFiles() const;
    QProcessEnvironment &environment() { return m_env; }
    QString executable() const { return m_app.filePath(QStringLiteral("dv215340-log")); }
    // Writes the scripted plug-in's script and points it there.
    void setScript(const QStringList &lines);
    QStringList calls() const;

    // Starts the logger; the caller ends it or waits for it.
    void start(QProcess *process, const QStringList &arguments) const;
    Result run(const QStringList &arguments, int timeoutMs = 60000) const;

private:
    QTemporaryDir m_app;
    QTemporaryDir m_work;
    QProcessEnvironment m_env;
    bool m_valid = false;
};

// Lines of a text file, without their line ends ("\n" or "\r\n").
QStringList fileLines(const QString &fileName);
// Waits, handling events meanwhile, until the file has at least this many lines, or the time
// is up.
bool waitForLines(const QString &fileName, int lines, int timeoutMs);
// One RFC 4180 record into its fields.
QStringList csvFields(const QString &line);
// A file's bytes, empty when it cannot be read; and a file made with these bytes.
QByteArray fileBytes(const QString &fileName);
bool writeBytes(const QString &fileName, const QByteArray &bytes);
// Whether the process blocks or catches the signal (from /proc): its handlers are in place.
bool signalHeld(qint64 pid, int number);
// Rows of a query on an SQLite file opened read-only, each as its columns' texts; NULL is
// "NULL".
QList<QStringList> query(const QString &fileName, const char *sql);
