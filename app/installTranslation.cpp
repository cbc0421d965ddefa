// Installs the second interface language at start-up.
#include "installTranslation.h"

#include <QCoreApplication>
#include <QTranslator>

bool installTranslation(QCoreApplication *application, QTranslator *translator,
                        const QString &language)
{
    if (language != QLatin1String("OTHER"))
        return false;
    // No directory given: the name is looked up relative to the working directory.
    translator->load(QStringLiteral("OTHER.qm"));
    application->installTranslator(translator);
    return true;
}
