// Process entry: language, main window and event loop.
#include "SettingsReader.h"
#include "Widget.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QString language = readLanguage();
    QTranslator translator;
    if (language == QLatin1String("OTHER")) {
        // No directory given: the name is looked up relative to the working directory.
        translator.load(QStringLiteral("OTHER.qm"));
        application.installTranslator(&translator);
    }
    Widget window;
    window.show();
    return application.exec();
}
