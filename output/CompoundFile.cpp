// The compound-file container around one stream.
#include "CompoundFile.h"

#include <QDataStream>
#include <QIODevice>

namespace {

constexpr quint32 DifatSector = 0xFFFFFFFC;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr quint32 EntriesPerSector = CompoundFile::SectorSize / 4;
// The header lists the first FAT sectors; each DIFAT sector lists more and the next DIFAT.
constexpr quint32 HeaderFatEntries = 109;
constexpr quint32 DifatEntriesPerSector = EntriesPerSector - 1;
constexpr int DirectoryEntrySize = 128;

quint32 ceilDiv(qint64 value, qint64 divisor)
{
    return quint32((value + divisor - 1) / divisor);
}

void writeDirectoryEntry(QDataStream &out, const QString &name, quint8 type, quint32 child,
                         quint32 start, quint32 size)
{
    for (int i = 0; i < 32; ++i)
        out << quint16(i < name.size() ? name.at(i).unicode() : 0);
    out << quint16(name.isEmpty() ? 0 : 2 * (name.size() + 1));
    out << type << quint8(type == 0 ? 0 : 1); // unused or black
    out << NoStream << NoStream << child;
    for (int i = 0; i < 16 + 4 + 8 + 8; ++i)
        out << quint8(0); // class id, state bits, creation and modification times
    out << start << size << quint32(0);
}

} // namespace

CompoundFile::CompoundFile(const QString &streamName, const QByteArray &stream)
    : name(streamName), data(stream)
{
    Q_ASSERT(name.size() <= 31);
}

CompoundFile::Layout CompoundFile::layout(qint64 streamSize)
{
    Layout parts{ceilDiv(qMax<qint64>(streamSize, MiniStreamCutoff), SectorSize), 0, 0};
    // The FAT maps every sector, its own and the DIFAT's included: grow until it fits.
    constexpr quint32 DirectorySectors = 1;
    while (true) {
        const quint32 total =
            parts.streamSectors + DirectorySectors + parts.fatSectors + parts.difatSectors;
        if (parts.fatSectors * EntriesPerSector >= total)
            return parts;
        parts.fatSectors = ceilDiv(total, EntriesPerSector);
        parts.difatSectors =
            parts.fatSectors <= HeaderFatEntries
                ? 0
                : ceilDiv(parts.fatSectors - HeaderFatEntries, DifatEntriesPerSector);
    }
}

bool CompoundFile::write(QIODevice *device) const
{
    const Layout parts = layout(data.size());
    const quint32 streamSize = quint32(qMax<qint64>(data.size(), MiniStreamCutoff));
    const quint32 directorySector = parts.streamSectors;
    const quint32 firstFatSector = directorySector + 1;
    const quint32 firstDifatSector = firstFatSector + parts.fatSectors;

    QDataStream out(device);
    out.setByteOrder(QDataStream::LittleEndian);

    // Header.
    out << quint32(0xE011CFD0) << quint32(0xE11AB1A1);
    for (int i = 0; i < 4; ++i)
        out << quint32(0); // class id
    out << quint16(0x003E) << quint16(3) << quint16(0xFFFE) << quint16(9) << quint16(6);
    out << quint16(0) << quint32(0); // reserved
    out << quint32(0);               // directory sectors, always 0 in version 3
    out << parts.fatSectors << directorySector << quint32(0) << quint32(MiniStreamCutoff);
    out << EndOfChain << quint32(0); // no mini FAT
    out << (parts.difatSectors > 0 ? firstDifatSector : EndOfChain) << parts.difatSectors;
    for (quint32 i = 0; i < HeaderFatEntries; ++i)
        out << (i < parts.fatSectors ? firstFatSector + i : FreeSector);

    // The stream, padded to whole sectors.
    out.writeRawData(data.constData(), data.size());
    const QByteArray padding(qint64(parts.streamSectors) * SectorSize - data.size(), '\0');
    out.writeRawData(padding.constData(), padding.size());

    // Directory: the root storage holding the stream, then unused entries.
    writeDirectoryEntry(out, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    writeDirectoryEntry(out, name, 2, NoStream, 0, streamSize);
    for (int i = 2; i < SectorSize / DirectoryEntrySize; ++i)
        writeDirectoryEntry(out, QString(), 0, NoStream, 0, 0);

    // FAT: the stream's chain, the directory, the FAT and DIFAT sectors, free to the end.
    for (quint32 sector = 0; sector < parts.streamSectors; ++sector)
        out << (sector + 1 < parts.streamSectors ? sector + 1 : EndOfChain);
    out << EndOfChain;
    for (quint32 i = 0; i < parts.fatSectors; ++i)
        out << FatSector;
    for (quint32 i = 0; i < parts.difatSectors; ++i)
        out << DifatSector;
    const quint32 used = firstDifatSector + parts.difatSectors;
    for (quint32 i = used; i < parts.fatSectors * EntriesPerSector; ++i)
        out << FreeSector;

    // DIFAT sectors: the FAT sectors after the header's 109, chained.
    for (quint32 d = 0; d < parts.difatSectors; ++d) {
        for (quint32 i = 0; i < DifatEntriesPerSector; ++i) {
            const quint32 fat = HeaderFatEntries + d * DifatEntriesPerSector + i;
            out << (fat < parts.fatSectors ? firstFatSector + fat : FreeSector);
        }
        out << (d + 1 < parts.difatSectors ? firstDifatSector + d + 1 : EndOfChain);
    }
    return out.status() == QDataStream::Ok;
}
