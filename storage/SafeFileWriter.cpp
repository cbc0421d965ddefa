// Whole-or-absent file writing through QSaveFile, and in place where no temporary can be made.
#include "SafeFileWriter.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <unistd.h>

bool SafeFileWriter::write(const QString &fileName, const std::function<bool(QIODevice &)> &produce,
                           Fallback fallback)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fallback == Fallback::WriteInPlace && writeInPlace(fileName, produce);
    // QSaveFile::commit() does not see an error raised while its buffer drains, so the flush
    // is checked here; without it a full disk would replace the old file with a short one.
    if (!produce(file) || file.error() != QFileDevice::NoError || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool SafeFileWriter::writeInPlace(const QString &fileName,
                                  const std::function<bool(QIODevice &)> &produce)
{
    QFile target(fileName);
    if (!target.exists())
        return false;
    QBuffer content;
    content.open(QIODevice::WriteOnly);
    if (!produce(content))
        return false;
    const QByteArray &bytes = content.data();
    if (!target.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    const QByteArray old = target.readAll();
    if (target.error() != QFileDevice::NoError)
        return false;
    // The file is overwritten from the start and cut to length last, so the blocks the old
    // contents hold stay allocated: a disk that fills up part-way still has room for them.
    if (target.seek(0) && target.write(bytes) == bytes.size() && target.resize(bytes.size()) &&
        ::fsync(target.handle()) == 0)
        return true;
    target.unsetError();
    if (target.seek(0) && target.write(old) == old.size())
        target.resize(old.size());
    return false;
}
