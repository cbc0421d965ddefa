// SPDX-License-Identifier: GPL-3.0-or-later
// Process entry: language, main window and event loop.
#include "SettingsReader.h"
#include "SignalPipe.h"
#include "Widget.h"
#include "installTranslation.h"

#include <QApplication>
#include <QStringList>
#include <QTranslator>
#include <csignal>

int main(int argc, char *argv[])
{
    // The window draws with the raster engine alone. Without this the first window would load
    // the OpenGL driver, for child widgets drawn by OpenGL that it never has: on a software
    // renderer that took half of the start-up's processor time.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication application(argc, argv);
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
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        window.openRecording(arguments.at(1));
    window.show();
    return application.exec();
}
