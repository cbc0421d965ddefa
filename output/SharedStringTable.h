// The workbook's shared string table: each distinct text once, cells refer to it by index.
#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

class BiffStream;

class SharedStringTable
{
public:
    // The text's index; a text seen before keeps its first index.
    quint32 add(QStringView text);
    int size() const { return starts.size() - 1; }
    QStringView text(quint32 index) const;

    // The SST record with its CONTINUE records, then the EXTSST record that locates
    // every eighth string or so. references is the number of cells that hold a text.
    void write(BiffStream &stream, quint32 references) const;

private:
    void rehash(int slotCount);

    // All texts end to end in one block: a million short texts cost no allocation each.
    QVector<QChar> characters;
    // Text i is characters [starts[i], starts[i + 1]).
    QVector<quint32> starts{0};
    // Open addressing: index + 1 of the text whose hash lands here, 0 for a free slot.
    QVector<quint32> hashSlots;
};
