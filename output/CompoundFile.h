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
    // Readers of version 3 hold a stream's size and offsets in 32 bits and refuse streams
    // beyond 2 GiB.
    static constexpr qint64 MaxStreamSize = Q_INT64_C(0x80000000);

    // The device must allow seeking: the header and patches are written last. The stream's
    // name has at most 31 characters; maxStreamSize below MaxStreamSize is for tests.
    CompoundFile(QIODevice *device, const QString &streamName,
                 qint64 maxStreamSize = MaxStreamSize);

    // Each returns false when the device refuses a write, or when the stream would grow
    // beyond its limit; the container is then unusable.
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
    qint64 maxSize;
    qint64 size = 0;
    bool failed = false;
};
