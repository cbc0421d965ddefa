// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook's shared string table: each distinct text once, cells refer to it by index.
#pragma once

#include <QString>
#include <QStringView>
#include <QVector>
#include <memory>
#include <vector>

class BiffStream;

class SharedStringTable
{
public:
    // The text's index; a text seen before keeps its first index.
    quint32 add(QStringView text);
    int size() const { return count; }
    QStringView text(quint32 index) const;

    // The SST record with its CONTINUE records, then the EXTSST record that locates
    // every eighth string or so. references is the number of cells that hold a text.
    void write(BiffStream &stream, quint32 references) const;

private:
    void rehash(int slotCount);

    struct Entry
    {
        const char16_t *characters;
        quint32 length;
        quint32 hash;
    };

    // The texts end to end in blocks that never move once filled, so that a million short
    // texts cost neither an allocation each nor copies of everything as the table grows.
    std::vector<std::unique_ptr<char16_t[]>> blocks;
    char16_t *blockEnd = nullptr;
    int blockFree = 0;
    // In fixed blocks too: growing never copies the entries made so far.
    static constexpr int EntryBlockBits = 16;
    std::vector<std::unique_ptr<Entry[]>> entryBlocks;
    int count = 0;

    const Entry &entry(quint32 index) const
    {
        return entryBlocks[index >> EntryBlockBits][index & ((1u << EntryBlockBits) - 1)];
    }
    // Open addressing: index + 1 of the text whose hash lands here, 0 for a free slot. Each
    // entry keeps its hash, so a probe seldom reads a text that does not match and growing
    // the table reads no text at all.
    QVector<quint32> hashSlots;
};
