// SPDX-License-Identifier: GPL-3.0-or-later
// A small tmpfs mounted for one test and filled to the last block.
#include "FullFileSystem.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

FullFileSystem::FullFileSystem(int kilobytes, int inodes)
{
    if (geteuid() != 0) {
        why = QStringLiteral("mounting a tmpfs needs root; the suite runs as root in CI");
        return;
    }
    QProcess mount;
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=%1k,nr_inodes=%2").arg(kilobytes).arg(inodes),
                 QStringLiteral("tmpfs"), path()});
    mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
              mount.exitCode() == 0;
    if (!mounted)
        why = QStringLiteral("mount refused a tmpfs (a container without the right to mount?): ") +
              QString::fromLocal8Bit(mount.readAllStandardError().trimmed());
}

FullFileSystem::~FullFileSystem()
{
    if (mounted)
        QProcess::execute(QStringLiteral("umount"), {path()});
}

bool FullFileSystem::fill(const QString &directory)
{
    QFile fill(QDir(directory).filePath(QStringLiteral("fill")));
    if (!fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (fill.write(block) == block.size()) {
    }
    // The last partial block too.
    while (fill.write(block.constData(), 1) == 1) {
    }
    return true;
}

bool FullFileSystem::takeInodes()
{
    // A small tmpfs has few inodes: the loop ends long before the bound.
    for (int i = 0; i < 100000; ++i) {
        QFile empty(filePath(QStringLiteral("inode%1").arg(i)));
        if (!empty.open(QIODevice::WriteOnly))
            return true;
    }
    return false;
}
