// SPDX-License-Identifier: GPL-3.0-or-later
// Process entry: language, main window and event loop.
#include "CommandLine.h"
#include "SettingsReader.h"
#include "SignalPipe.h"
#include "Widget.h"
#include "installTranslation.h"

#include <QApplication>
#include <QStringList>
#include <QTranslator>
#include <csignal>
#include <cstdio>

namespace {

int print(FILE *stream, const QString &text, int exitCode)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    return std::fflush(stream) == 0 && !std::ferror(stream) ? exitCode : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Help and version need no display, so they come before the application object.
    switch (CommandLine::early(argc, argv)) {
    case CommandLine::Request::Help:
        return print(stdout, CommandLine::helpText(), 0);
    case CommandLine::Request::Version:
        return print(stdout, CommandLine::versionText(), 0);
    default:
        break;
    }
    // The window draws with the raster engine alone. Without this the first window would load
    // the OpenGL driver, for child widgets drawn by OpenGL that it never has: on a software
    // renderer that took half of the start-up's processor time.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication application(argc, argv);
    // The application object has taken the toolkit's own options out.
    const CommandLine commandLine = CommandLine::parse(QCoreApplication::arguments());
    if (commandLine.request == CommandLine::Request::Error)
        return print(stderr, commandLine.error + QLatin1Char('\n'), 2);
#ifdef DMM_INSTALLED_LAYOUT
    SettingsReader::useUserFileOnly();
#endif
    // The end of the desktop session (SIGTERM, SIGHUP) or Ctrl+C in the terminal closes the
    // window as its close button would, so the settings are saved.
    SignalPipe signalPipe({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&signalPipe, &SignalPipe::received, &application,
                     &QApplication::closeAllWindows);
    const QString language = readLanguage();
    QTranslator translator;
    QTranslator qtTranslator;
    installTranslation(&application, &translator, &qtTranslator, language);
    Widget window;
    // dv215340 FILE opens a recording, as the desktop entry's %f does.
    if (!commandLine.fileName.isEmpty())
        window.openRecording(commandLine.fileName);
    window.show();
    return application.exec();
}
