// SPDX-License-Identifier: GPL-3.0-or-later
// Installs the second interface language at start-up.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// For the language "OTHER" loads "OTHER.qm" (found by findApplicationFile()) into translator and
// Qt's own Chinese texts (standard buttons, file dialogs, print preview) into qtTranslator, and
// installs both whether loading succeeded or not; any other language leaves the interface in
// English. Returns whether the translators were installed.
bool installTranslation(QCoreApplication *application, QTranslator *translator,
                        QTranslator *qtTranslator, const QString &language);
