// SPDX-License-Identifier: GPL-3.0-or-later
// The compound-file container around one stream.
#include "CompoundFile.h"

#include <QIODevice>
#include <QtEndian>

namespace {

// These marks stand in the FAT in place of a next sector number. NoStream shares its value with
// FreeSector but belongs to directory entries.
constexpr quint32 DifatSector = 0xFFFFFFFC;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr quint32 EntriesPerSector = CompoundFile::SectorSize / 4;
// The header lists the first FAT sectors; each DIFAT sector lists more and the next DIFAT.
constexpr quint32 HeaderFatEntries = 109;
// The last entry of a DIFAT sector links to the next one, which leaves 127 of 128 for FAT sectors.
constexpr quint32 DifatEntriesPerSector = EntriesPerSector - 1;
constexpr int DirectoryEntrySize = 128;

// Rounds up: 4,097 bytes in sectors of 512 give (4,097 + 511) / 512 = 9.
quint32 ceilDiv(qint64 value, qint64 divisor)
{
    return quint32((value + divisor - 1) / divisor);
}

// Little-endian fields appended to a block.
class Fields
{
public:
    void put16(quint16 value) { put(value); }
    void put32(quint32 value) { put(value); }
    void zeros(int count) { bytes.append(count, '\0'); }
    QByteArray bytes;

private:
    template <typename T> void put(T value)
    {
        char field[sizeof(T)];
        qToLittleEndian(value, field);
        bytes.append(field, sizeof field);
    }
};

// The fields add up to exactly 128 bytes, so entries can simply be written one after another. An
// empty name with type 0 makes an unused entry.
void writeDirectoryEntry(Fields &out, const QString &name, quint8 type, quint32 child,
                         quint32 start, quint32 size)
{
    for (int i = 0; i < 32; ++i)
        out.put16(i < name.size() ? name.at(i).unicode() : 0);
    // The length is in bytes and includes the terminating zero: "Root Entry" gives 2 * 11 = 22.
    out.put16(quint16(name.isEmpty() ? 0 : 2 * (name.size() + 1)));
    out.bytes.append(char(type));
    out.bytes.append(char(type == 0 ? 0 : 1)); // unused or black
    out.put32(NoStream);
    out.put32(NoStream);
    out.put32(child);
    out.zeros(16 + 4 + 8 + 8); // class id, state bits, creation and modification times
    out.put32(start);
    out.put32(size);
    out.put32(0);
}

} // namespace

CompoundFile::CompoundFile(QIODevice *device, const QString &streamName, qint64 maxStreamSize)
    : device(device), name(streamName), maxSize(qMin(maxStreamSize, MaxStreamSize))
{
    // The entry has room for 32 UTF-16 units, one of them the terminator.
    Q_ASSERT(name.size() <= 31);
    // The header's place; it is written once the stream's size is known.
    failed = !writeAt(0, QByteArray(SectorSize, '\0'));
}

CompoundFile::Layout CompoundFile::layout(qint64 streamSize)
{
    // A stream shorter than the cutoff is counted as if padded to it, so that it needs no mini
    // stream.
    Layout parts{ceilDiv(qMax<qint64>(streamSize, MiniStreamCutoff), SectorSize), 0, 0};
    // The FAT maps every sector, its own and the DIFAT's included: grow until it fits.
    constexpr quint32 DirectorySectors = 1;
    // For 1,000 stream sectors the first total is 1,001, which needs 8 FAT sectors. The total is
    // then 1,009, and 8 * 128 = 1,024 entries cover it. From the 110th FAT sector on, a DIFAT
    // sector is added and counted as well.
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

// The first failure is kept: later calls write nothing and return false, so a caller may check
// only at the end. Seeking is skipped when the device already stands at the position, as in
// consecutive appends.
bool CompoundFile::writeAt(qint64 position, const QByteArray &bytes)
{
    if (failed)
        return false;
    failed = (device->pos() != position && !device->seek(position)) ||
             device->write(bytes) != bytes.size();
    return !failed;
}

bool CompoundFile::append(const QByteArray &bytes)
{
    // Exceeding the limit fails the whole file for good, not just this piece.
    if (size + bytes.size() > maxSize)
        failed = true;
    if (!writeAt(SectorSize + size, bytes))
        return false;
    size += bytes.size();
    return true;
}

// Overwrites bytes appended earlier and leaves the size alone. The next append seeks back to the
// end by itself.
bool CompoundFile::patch(qint64 streamPosition, const QByteArray &bytes)
{
    Q_ASSERT(streamPosition + bytes.size() <= size);
    return writeAt(SectorSize + streamPosition, bytes);
}

bool CompoundFile::finish()
{
    // Sectors are numbered from the one after the header: first the stream from 0, then the
    // directory, the FAT and the DIFAT. The tail below must be built in this same order.
    const Layout parts = layout(size);
    const quint32 streamSize = quint32(qMax<qint64>(size, MiniStreamCutoff));
    const quint32 directorySector = parts.streamSectors;
    const quint32 firstFatSector = directorySector + 1;
    const quint32 firstDifatSector = firstFatSector + parts.fatSectors;

    // The stream padded to whole sectors, the directory (the root storage holding the
    // stream, then unused entries), the FAT and the DIFAT.
    Fields tail;
    // A stream of 10,000 bytes takes 20 sectors, or 10,240 bytes, so 240 zeros follow it.
    tail.zeros(int(qint64(parts.streamSectors) * SectorSize - size));
    writeDirectoryEntry(tail, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    // This must be the second entry, since the root names its child by index 1. Its size includes
    // the padding up to the cutoff, so readers look for it in ordinary sectors.
    writeDirectoryEntry(tail, name, 2, NoStream, 0, streamSize);
    for (int i = 2; i < SectorSize / DirectoryEntrySize; ++i)
        writeDirectoryEntry(tail, QString(), 0, NoStream, 0, 0);

    // Entry n holds the sector that follows n, so sector 0 gets 1, and so on up to the stream's
    // last sector.
    for (quint32 sector = 1; sector < parts.streamSectors; ++sector)
        tail.put32(sector);
    tail.put32(EndOfChain); // the stream's last sector
    tail.put32(EndOfChain); // the directory
    for (quint32 i = 0; i < parts.fatSectors; ++i)
        tail.put32(FatSector);
    for (quint32 i = 0; i < parts.difatSectors; ++i)
        tail.put32(DifatSector);
    const quint32 used = firstDifatSector + parts.difatSectors;
    // The FAT fills whole sectors, so entries beyond the last used sector are marked free.
    for (quint32 i = used; i < parts.fatSectors * EntriesPerSector; ++i)
        tail.put32(FreeSector);

    for (quint32 d = 0; d < parts.difatSectors; ++d) {
        for (quint32 i = 0; i < DifatEntriesPerSector; ++i) {
            // The list goes on where the header's ends: the first DIFAT sector starts at FAT
            // sector 109 of the list, the second at 236.
            const quint32 fat = HeaderFatEntries + d * DifatEntriesPerSector + i;
            tail.put32(fat < parts.fatSectors ? firstFatSector + fat : FreeSector);
        }
        tail.put32(d + 1 < parts.difatSectors ? firstDifatSector + d + 1 : EndOfChain);
    }
    // The header goes last: if writing the tail fails, the file still begins with the zeros from
    // the constructor.
    if (!writeAt(SectorSize + size, tail.bytes))
        return false;

    Fields header;
    header.put32(0xE011CFD0);
    header.put32(0xE11AB1A1);
    header.zeros(16); // class id
    header.put16(0x003E);
    header.put16(3);
    header.put16(0xFFFE);
    header.put16(9);
    header.put16(6);
    header.zeros(6); // reserved
    header.put32(0); // directory sectors, always 0 in version 3
    header.put32(parts.fatSectors);
    header.put32(directorySector);
    header.put32(0);
    header.put32(MiniStreamCutoff);
    header.put32(EndOfChain); // no mini FAT
    header.put32(0);
    header.put32(parts.difatSectors > 0 ? firstDifatSector : EndOfChain);
    header.put32(parts.difatSectors);
    for (quint32 i = 0; i < HeaderFatEntries; ++i)
        header.put32(i < parts.fatSectors ? firstFatSector + i : FreeSector);
    // The fields before the FAT list take 76 bytes and its 109 entries 436, together 512.
    Q_ASSERT(header.bytes.size() == SectorSize);
    return writeAt(0, header.bytes);
}
