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
    // flush discards it and leaves any old file untouched. True once the new file replaced it.
    static bool write(const QString &fileName, const std::function<bool(QIODevice &)> &produce);
};
