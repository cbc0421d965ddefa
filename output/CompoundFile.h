// The compound-file container (version 3, 512-byte sectors) around one stream.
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

    // The stream's name has at most 31 characters.
    CompoundFile(const QString &streamName, const QByteArray &stream);

    // False when the device refuses a write.
    bool write(QIODevice *device) const;

    // Sector counts of the container's parts, for a stream of the given size.
    struct Layout
    {
        quint32 streamSectors;
        quint32 fatSectors;
        quint32 difatSectors;
    };
    static Layout layout(qint64 streamSize);

private:
    QString name;
    QByteArray data;
};
