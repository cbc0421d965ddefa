// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-or-absent file writing through QSaveFile.
#include "SafeFileWriter.h"

#include <QSaveFile>

bool SafeFileWriter::write(const QString &fileName, const std::function<bool(QIODevice &)> &produce)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile::commit() does not see an error raised while its buffer drains, so the flush
    // is checked here; without it a full disk would replace the old file with a short one.
    if (!produce(file) || file.error() != QFileDevice::NoError || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
