// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of the window's journals: where it is, how journals are named, what it keeps.
#include "JournalFolder.h"

#include "JournalFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The desktop knows journals by this ending (the package's MIME type application/x-dv215340-
// journal); they stay SQLite files that any SQLite tool opens.
const QString suffix = QStringLiteral(".dv215340.sqlite");
// Journals of earlier versions end in ".sqlite" alone; they are kept and pruned alike.
const QString listedSuffix = QStringLiteral(".sqlite");

// A journal with the files SQLite keeps beside it while it is open or after a crash.
QStringList filesOf(const QString &journal)
{
    return {journal, journal + QStringLiteral("-wal"), journal + QStringLiteral("-shm")};
}

} // namespace

namespace JournalFolder {

QString path()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory specification asks for an absolute path, else the default.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/DV215340/recordings");
}

QString newFileName(const QString &folder, const QDateTime &start)
{
    const QString stem = start.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss.zzz"));
    QString name = QDir(folder).filePath(stem + suffix);
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QDir(folder).filePath(QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix));
    return name;
}

QStringList journals(const QString &folder)
{
    QStringList names;
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList({QStringLiteral("*") + listedSuffix}, QDir::Files, QDir::Name))
        names << dir.filePath(name);
    return names;
}

void prune(const QString &folder, const QString &keep, qint64 keepBytes)
{
    QStringList names = journals(folder);
    qint64 total = 0;
    QList<qint64> sizes;
    for (const QString &name : names) {
        qint64 size = 0;
        for (const QString &file : filesOf(name))
            size += QFileInfo(file).size();
        sizes << size;
        total += size;
    }
    for (int i = 0; i < names.size() && total > keepBytes; ++i) {
        // Another window's recording goes on in it.
        if (QFileInfo(names[i]) == QFileInfo(keep) || JournalFile::held(names[i]))
            continue;
        for (const QString &file : filesOf(names[i]))
            QFile::remove(file);
        total -= sizes[i];
    }
}

} // namespace JournalFolder
