// Installs the second interface language at start-up.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// For the language "OTHER" loads "OTHER.qm" from the working directory into translator and
// installs it, whether loading succeeded or not; any other language leaves the interface in
// English. Returns whether the translator was installed.
bool installTranslation(QCoreApplication *application, QTranslator *translator,
                        const QString &language);
