// SPDX-License-Identifier: GPL-3.0-or-later
// What the window program's command line asks for: its help, its version, a recording to open.
#pragma once

#include <QString>
#include <QStringList>

class CommandLine
{
public:
    enum class Request { Run, Help, Version, Error };

    // Before the application object exists, so that --help and --version need no display: the
    // toolkit's own options are still among the arguments, and only these two are looked for.
    static Request early(int argc, char **argv);
    // The arguments the application object left: Run with the file to open (or none), or
    // Error with one line that says what is wrong.
    static CommandLine parse(const QStringList &arguments);

    static QString helpText();
    static QString versionText();

    Request request = Request::Run;
    QString fileName;
    QString error;
};
