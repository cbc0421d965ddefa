// SPDX-License-Identifier: GPL-3.0-or-later
// Process entry of the console logger: options, signals, the run and its exit code.
#include "LogSession.h"
#include "LoggerOptions.h"
#include "SignalPipe.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <unistd.h>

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

    SignalPipe signalPipe({SIGINT, SIGTERM, SIGUSR1});
    LogSession session(options, ::isatty(STDERR_FILENO) == 1);
    QObject::connect(&signalPipe, &SignalPipe::received, &session,
                     [&session, &options](int number) {
                         // Readings are counted only with --stats; SIGUSR1 is caught either
                         // way, so that it never ends the run.
                         if (number != SIGUSR1)
                             session.stop();
                         else if (options.stats)
                             session.printStats();
                     });
    QObject::connect(&session, &LogSession::finished, &app, &QCoreApplication::exit);
    const int ended = session.start(QCoreApplication::applicationDirPath());
    if (ended >= 0)
        return ended;
    return app.exec();
}
