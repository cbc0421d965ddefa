// SPDX-License-Identifier: GPL-3.0-or-later
// Files that come with the application: the translation and the manual.
#include "ApplicationFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString findApplicationFile(const QString &fileName)
{
    const QDir appDir(QCoreApplication::applicationDirPath());
    // Installed, the architecture-independent files live in the shared data folder; the path
    // is relative to the executable so that the installation can be moved as a whole.
    const QDir dataDir(appDir.absoluteFilePath(QStringLiteral(DMM_DATA_DIR_FROM_APP_DIR)));
    for (const QDir &dir : {QDir::current(), appDir, dataDir}) {
        const QFileInfo file(dir.absoluteFilePath(fileName));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return QString();
}
