// SPDX-License-Identifier: GPL-3.0-or-later
// What the window program's command line asks for: its help, its version, a recording to open.
#include "CommandLine.h"

#include "ApplicationVersion.h"

#include <cstring>

namespace {

// Reads the arguments in two passes. early() scans the raw argv for help and version requests
// alone, then parse() takes the list the toolkit has stripped of its own options and turns it into
// a file name or an error. Both stop looking for options at "--". The texts are only returned
// here, so printing and exiting are left to the caller.
const char program[] = "dv215340";

} // namespace

CommandLine::Request CommandLine::early(int argc, char **argv)
{
    // Index 0 is the program's own name. The first match wins, so "--help --version" gives Help.
    for (int i = 1; i < argc; ++i) {
        // After "--" every argument is a file name, "--help" too.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Request::Help;
        if (std::strcmp(argv[i], "--version") == 0)
            return Request::Version;
    }
    // An unknown option is no error at this point, since it may belong to the toolkit; parse()
    // judges what remains.
    return Request::Run;
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    // Cleared by the first "--", so a second "--" is taken as a file name.
    bool options = true;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        // A lone "-" has size 1 and passes as a file name.
        if (options && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            line.request = Request::Error;
            // Both values go into one arg() call, so a "%1" typed by the user is not itself
            // replaced.
            line.error = QStringLiteral("%1: unknown option '%2' (%1 --help lists the options)")
                             .arg(QLatin1String(program), argument);
            return line;
        }
        // For "a.csv b.csv" the error names b.csv, while fileName still holds a.csv; callers must
        // look at request first.
        if (!line.fileName.isEmpty()) {
            line.request = Request::Error;
            line.error = QStringLiteral("%1: one recording at a time: '%2' is one too many")
                             .arg(QLatin1String(program), argument);
            return line;
        }
        line.fileName = argument;
    }
    return line;
}

QString CommandLine::helpText()
{
    return QStringLiteral(
               "Usage: %1 [OPTION]... [FILE]\n"
               "Shows, records and exports the readings of a DV215340 digital multimeter.\n"
               "\n"
               "  FILE         open a recording: a journal of this window, or a database,\n"
               "               CSV file or JSON Lines file written by dv215340-log\n"
               "  -h, --help   print this help and exit\n"
               "  --version    print the version and exit\n"
               "  --           what follows is a file name, also when it begins with '-'\n"
               "\n"
               "The options of the Qt toolkit, such as -platform NAME or -style NAME, apply too.\n"
               "Recordings are kept in $XDG_STATE_HOME/DV215340/recordings (by default\n"
               "~/.local/state/DV215340/recordings). The manual page dv215340(1) tells more.\n")
        .arg(QLatin1String(program));
}

QString CommandLine::versionText()
{
    return QStringLiteral("%1 %2\n").arg(QLatin1String(program), applicationVersion());
}
