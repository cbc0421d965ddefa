// The workbook's shared string table: each distinct text once, cells refer to it by index.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class BiffStream;

class SharedStringTable
{
public:
    // Counts one more cell with this text; returns the text's index.
    quint32 add(const QString &text);
    // The index of a text added before.
    quint32 index(const QString &text) const { return indexes.value(text); }

    // The SST record with its CONTINUE records, then the EXTSST record that locates
    // every eighth string or so.
    void write(BiffStream &stream) const;

private:
    QHash<QString, quint32> indexes;
    QStringList texts;
    quint32 references = 0;
};
