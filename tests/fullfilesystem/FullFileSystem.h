// SPDX-License-Identifier: GPL-3.0-or-later
// A small tmpfs mounted for one test and filled to the last block: a really full disk.
#pragma once

#include <QString>
#include <QTemporaryDir>

class FullFileSystem
{
public:
    explicit FullFileSystem(int kilobytes = 256, int inodes = 64);
    ~FullFileSystem();

    // False when it could not be mounted; reason() says why.
    bool isMounted() const { return mounted; }
    QString reason() const { return why; }
    QString path() const { return mountPoint.path(); }
    QString filePath(const QString &name) const { return mountPoint.filePath(name); }

    // Takes every free block with the file "fill"; true when the disk is then full.
    bool fill() { return fill(path()); }
    // The same for the file system that holds directory: one mounted by another process, say.
    static bool fill(const QString &directory);
    // Takes every free inode with empty files, so that no new file can be made; true when
    // the next one is refused.
    bool takeInodes();

private:
    QTemporaryDir mountPoint;
    bool mounted = false;
    QString why;
};
