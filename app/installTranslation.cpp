// SPDX-License-Identifier: GPL-3.0-or-later
// Installs the second interface language at start-up.
#include "installTranslation.h"

#include "ApplicationFile.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installTranslation(QCoreApplication *application, QTranslator *translator,
                        QTranslator *qtTranslator, const QString &language)
{
    if (language != QLatin1String("OTHER"))
        return false;
    const QString own = findApplicationFile(QStringLiteral("OTHER.qm"));
    if (!own.isEmpty())
        translator->load(own);
    application->installTranslator(translator);
    // qtbase holds the message-box buttons, the file dialog and the print preview.
    qtTranslator->load(QStringLiteral("qtbase_zh_CN"),
                       QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    application->installTranslator(qtTranslator);
    return true;
}
