// SPDX-License-Identifier: GPL-3.0-or-later
// Process entry: language, main window and event loop.
#include "SettingsReader.h"
#include "Widget.h"
#include "installTranslation.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QString language = readLanguage();
    QTranslator translator;
    QTranslator qtTranslator;
    installTranslation(&application, &translator, &qtTranslator, language);
    Widget window;
    window.show();
    return application.exec();
}
