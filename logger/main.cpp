// SPDX-License-Identifier: GPL-3.0-or-later
// Process entry of the console logger: options, signals, the run and its exit code.
#include "LocalClock.h"
#include "LogSession.h"
#include "LoggerOptions.h"
#include "SignalPipe.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // A reader that goes away from standard output shows up as a failed write (EPIPE), which
    // ends the run cleanly, not as a signal that kills it. The run's own signals are held by
    // the launcher (launcher.cpp) until SignalPipe takes them.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dv215340-log"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DMM_VERSION));

    LoggerOptions options;
    QString error;
    QString help;
    switch (LoggerOptions::parse(QCoreApplication::arguments(), &options, &error, &help)) {
    case LoggerOptions::Invalid:
        std::fprintf(stderr, "dv215340-log: %s (see --help)\n", error.toLocal8Bit().constData());
        return LogSession::Failure;
    case LoggerOptions::ShowHelp:
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return LogSession::Success;
    case LoggerOptions::ShowVersion:
        std::printf("dv215340-log %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return LogSession::Success;
    case LoggerOptions::Run:
        break;
    }
    // Read by the plug-in when it is loaded; a value already set (e.g. "fast") stays.
    if (options.simulate && !qEnvironmentVariableIsSet("DV215340_SIMULATION"))
        qputenv("DV215340_SIMULATION", "1");

    LogSession session(options, ::isatty(STDERR_FILENO) == 1, ::isatty(STDOUT_FILENO) == 1);
    // Handled from here on; those that came while the program started are delivered now.
    SignalPipe signalPipe({SIGINT, SIGTERM, SIGUSR1, SIGHUP});
    QObject::connect(&signalPipe, &SignalPipe::received, &session,
                     [&session, &options](int number) {
                         if (number == SIGHUP) {
                             // The time zone may have been changed.
                             LocalClock::refresh();
                         } else if (number != SIGUSR1) {
                             session.stop();
                         } else if (options.stats) {
                             // Readings are counted only with --stats; SIGUSR1 is caught
                             // either way, so that it never ends the run.
                             session.printStats();
                         }
                     });
    QObject::connect(&session, &LogSession::finished, &app, &QCoreApplication::exit);
    const int ended = session.start(QCoreApplication::applicationDirPath());
    if (ended >= 0)
        return ended;
    if (session.exitCode() >= 0)
        return session.exitCode();
    return app.exec();
}
