// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook's number formats and cell XF records.
#include "CellFormatTable.h"
#include "BiffStream.h"

namespace {

constexpr quint16 FormatRecord = 0x041E;
constexpr quint16 XfRecord = 0x00E0;
constexpr quint16 FirstCustomFormatId = 164;
constexpr quint16 TextFormatId = 49;
constexpr int StyleXfCount = 15;

// Built-in formats that need no FORMAT record.
quint16 builtInFormatId(const QString &format)
{
    if (format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return 0;
    if (format == QLatin1String("@"))
        return TextFormatId;
    return FirstCustomFormatId;
}

// In a style XF a set bit of unsetGroups leaves that group of attributes undefined; in a
// cell XF it makes the group its own instead of the parent style's.
void writeXf(BiffStream &stream, quint16 formatId, bool style, quint8 unsetGroups)
{
    stream.beginRecord(XfRecord);
    stream.put16(0); // font 0
    stream.put16(formatId);
    stream.put16(style ? 0xFFF5 : 0x0001); // locked; a style XF has no parent (0xFFF)
    stream.put8(0x20);                     // general alignment, bottom
    stream.put8(0);                        // no rotation
    stream.put8(0);                        // no indent, left-to-right context
    stream.put8(unsetGroups);
    stream.put32(0);      // no borders
    stream.put32(0);      // no border colours, no diagonal
    stream.put16(0x20C0); // no pattern, system colours
    stream.endRecord();
}

} // namespace

quint16 CellFormatTable::add(const QString &format)
{
    auto it = xfIndexes.constFind(format);
    if (it != xfIndexes.constEnd())
        return it.value();
    quint16 formatId = builtInFormatId(format);
    if (formatId == FirstCustomFormatId) {
        formatId = quint16(FirstCustomFormatId + customFormats.size());
        customFormats.append(format);
    }
    quint16 xf = DefaultXf;
    if (formatId != 0) {
        xf = quint16(DefaultXf + 1 + formatIds.size());
        formatIds.append(formatId);
    }
    xfIndexes.insert(format, xf);
    return xf;
}

void CellFormatTable::writeFormats(BiffStream &stream) const
{
    for (int i = 0; i < customFormats.size(); ++i) {
        const QString &format = customFormats.at(i);
        stream.beginRecord(FormatRecord);
        stream.put16(quint16(FirstCustomFormatId + i));
        stream.put16(quint16(format.size()));
        stream.put8(1);
        stream.putCharacters(format, true);
        stream.endRecord();
    }
}

void CellFormatTable::writeXfs(BiffStream &stream) const
{
    // The first is the Normal style; the others define nothing but their font.
    constexpr quint8 AllGroups = 0x00;
    constexpr quint8 AllButFont = 0xF4;
    constexpr quint8 NumberFormat = 0x04;
    writeXf(stream, 0, true, AllGroups);
    for (int i = 1; i < StyleXfCount; ++i)
        writeXf(stream, 0, true, AllButFont);
    writeXf(stream, 0, false, AllGroups);
    for (const quint16 formatId : formatIds)
        writeXf(stream, formatId, false, NumberFormat);
}
