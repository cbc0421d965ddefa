// SPDX-License-Identifier: GPL-3.0-or-later
// The compound-file container (version 3, 512-byte sectors) around one stream, written as it
// grows.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

class CompoundFile
{
public:
    static constexpr int SectorSize = 512;
    // Streams shorter than this would belong in the mini stream; they are padded instead.
    static constexpr int MiniStreamCutoff = 4096;

    // The device must allow seeking: the header and patches are written last. The stream's
    // name has at most 31 characters.
    CompoundFile(QIODevice *device, const QString &streamName);

    // Each returns false when the device refuses a write; the container is then unusable.
    bool append(const QByteArray &bytes);
    // Overwrites bytes of the stream written before.
    bool patch(qint64 streamPosition, const QByteArray &bytes);
    // The padding, directory, FAT and DIFAT after the stream, then the header.
    bool finish();

    qint64 streamSize() const { return size; }

    // Sector counts of the container's parts, for a stream of the given size.
    struct Layout
    {
        quint32 streamSectors;
        quint32 fatSectors;
        quint32 difatSectors;
    };
    static Layout layout(qint64 streamSize);

private:
    bool writeAt(qint64 position, const QByteArray &bytes);

    QIODevice *device;
    QString name;
    qint64 size = 0;
    bool failed = false;
};
