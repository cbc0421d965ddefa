// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook's number formats and the cell XF records that carry them.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class BiffStream;

class CellFormatTable
{
public:
    // The XF index of a cell in this number format; new formats get an XF on first use.
    quint16 add(const QString &format);
    // The XF index of a format added before.
    quint16 xfIndex(const QString &format) const { return xfIndexes.value(format); }

    // The FORMAT records of the formats that are not built in.
    void writeFormats(BiffStream &stream) const;
    // The 15 style XFs, the default cell XF (index 15) and one cell XF per further format.
    void writeXfs(BiffStream &stream) const;

    static constexpr quint16 DefaultXf = 15;

private:
    QHash<QString, quint16> xfIndexes;
    // Number format identifiers of the XFs from index 16 on.
    QList<quint16> formatIds;
    // Custom formats in order of their identifiers from 164 on.
    QStringList customFormats;
};
