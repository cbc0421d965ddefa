// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a file whole or not at all: beside the target, checked to the last byte, then swapped in.
#pragma once

#include <QString>
#include <functional>

class QIODevice;

class SafeFileWriter
{
public:
    // Calls produce with the open temporary; false from produce, a failed write or a failed
    // flush discards it and leaves any old file untouched. True once the new file replaced it
    // and the folder was synced, so that it survives a power cut.
    // A symbolic link is kept and its target replaced; one that leads to a name not taken yet
    // gets its file made there (not through a link that another user left in a shared sticky
    // folder, which the kernel would not follow either). Anything else that is not a regular
    // file (a folder, a FIFO, a device) is never replaced: the write fails.
    // The replaced file's mode is kept, and its owner and group where this process may set them.
    static bool write(const QString &fileName, const std::function<bool(QIODevice &)> &produce);

    // Temporaries are hidden names beside the target that start with this for the target's
    // name, followed by the writer's process id, a dash, six random characters and ".tmp".
    static QByteArray temporaryPrefix(const QByteArray &targetName);
};
