// SPDX-License-Identifier: GPL-3.0-or-later
// Files that come with the application: the translation and the manual.
#include "ApplicationFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString findApplicationFile(const QString &fileName)
{
    for (const QDir &dir : {QDir::current(), QDir(QCoreApplication::applicationDirPath())}) {
        const QFileInfo file(dir.absoluteFilePath(fileName));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return QString();
}
