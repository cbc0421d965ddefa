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

namespace {

const int handledSignals[] = {SIGINT, SIGTERM, SIGUSR1, SIGHUP};

// Runs before any constructor of the program: a signal that comes while the program starts up
// waits, blocked, for the handler instead of ending the process on the spot. A reader that
// goes away from standard output shows up as a failed write (EPIPE), not as a signal.
void holdSignals(int, char **, char **)
{
    sigset_t held;
    sigemptyset(&held);
    for (int number : handledSignals)
        sigaddset(&held, number);
    sigprocmask(SIG_BLOCK, &held, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

__attribute__((section(".preinit_array"),
               used)) void (*const holdSignalsEarly)(int, char **, char **) = &holdSignals;

} // namespace

int main(int argc, char *argv[])
{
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
    // Handled from here on; those that came earlier are delivered now.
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
