// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a workbook as an Excel 97-2003 file.
#include "XlsWriter.h"
#include "BiffStream.h"
#include "CellFormatTable.h"
#include "CompoundFile.h"
#include "SafeFileWriter.h"
#include "SharedStringTable.h"
#include "Workbook.h"
#include "Worksheet.h"

#include <QVector>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

enum Record : quint16 {
    Bof = 0x0809,
    Eof = 0x000A,
    Codepage = 0x0042,
    Window1 = 0x003D,
    DateMode = 0x0022,
    Font = 0x0031,
    Style = 0x0293,
    BoundSheet = 0x0085,
    DefColWidth = 0x0055,
    ColInfo = 0x007D,
    Dimensions = 0x0200,
    Row = 0x0208,
    Number = 0x0203,
    Rk = 0x027E,
    LabelSst = 0x00FD,
    BoolErr = 0x0205,
    Window2 = 0x023E,
};

// Rows are written in blocks: their ROW records first, then their cells.
constexpr int RowBlock = 32;
constexpr quint8 NumError = 0x24;
// The stream goes to the container in pieces of about this size, so the whole stream is
// never held in memory.
constexpr int PieceSize = 1 << 20;
// A record header and the smallest cell record (BOOLERR): no cell takes fewer bytes.
constexpr qint64 SmallestCellRecord = 4 + 8;

using Cell = Worksheet::Cell;

// The XF index of each cell of one sheet, from the sheet's format ranges.
class SheetFormats
{
public:
    SheetFormats(const Worksheet &sheet, const CellFormatTable &formats)
    {
        for (int kind = 0; kind < Cell::KindCount; ++kind)
            defaults[kind] = formats.xfIndex(Worksheet::defaultFormat(Cell::Kind(kind)));
        const auto &list = sheet.numberFormats();
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            const bool general =
                it->second.compare(Worksheet::GeneralFormat, Qt::CaseInsensitive) == 0;
            ranges.append({it->first, general ? General : formats.xfIndex(it->second)});
        }
    }

    quint16 xf(int row, int column, Cell::Kind kind) const
    {
        for (const auto &range : ranges) {
            if (range.first.contains(row, column)) {
                if (range.second != General)
                    return range.second;
                break;
            }
        }
        return defaults[kind];
    }

private:
    static constexpr quint16 General = 0xFFFF;
    // Newest first: the first range that holds a cell decides it.
    QVector<QPair<CellRange, quint16>> ranges;
    // By cell kind, where no range or a General one holds the cell.
    quint16 defaults[Cell::KindCount];
};

void writeBof(BiffStream &stream, quint16 substream)
{
    stream.beginRecord(Bof);
    stream.put16(0x0600); // BIFF8
    stream.put16(substream);
    stream.put16(0x0DBB); // build
    stream.put16(0x07CC); // year
    stream.put32(0);      // file history
    stream.put32(0x06);   // lowest version that can read every record
    stream.endRecord();
}

void writeShortString(BiffStream &stream, const QString &text)
{
    stream.put8(quint8(text.size()));
    stream.put8(1);
    stream.putCharacters(text, true);
}

void writeFont(BiffStream &stream)
{
    stream.beginRecord(Font);
    stream.put16(200);    // 10 points in twips
    stream.put16(0);      // plain
    stream.put16(0x7FFF); // automatic colour
    stream.put16(400);    // normal weight
    stream.put16(0);      // no super- or subscript
    stream.put8(0);       // not underlined
    stream.put8(0);       // family
    stream.put8(0);       // character set
    stream.put8(0);
    writeShortString(stream, QStringLiteral("Arial"));
    stream.endRecord();
}

// The workbook globals up to the sheet list; returns where each BOUNDSHEET's offset goes.
QVector<qint64> writeGlobals(BiffStream &stream, const Workbook &workbook,
                             const CellFormatTable &formats)
{
    writeBof(stream, 0x0005);
    stream.beginRecord(Codepage);
    stream.put16(1200); // UTF-16
    stream.endRecord();

    stream.beginRecord(Window1);
    stream.put16(0x0168);
    stream.put16(0x001E);
    stream.put16(0x3B9C);
    stream.put16(0x2364);
    stream.put16(0x0038); // scroll bars and sheet tabs shown
    stream.put16(0);      // first sheet active
    stream.put16(0);      // first sheet's tab leftmost
    stream.put16(1);      // one sheet selected
    stream.put16(0x0258); // tab bar takes 60 % of the width
    stream.endRecord();

    stream.beginRecord(DateMode);
    stream.put16(0); // days from 1899-12-30
    stream.endRecord();

    // Font index 4 does not exist, so the fifth record is index 5.
    for (int i = 0; i < 5; ++i)
        writeFont(stream);
    formats.writeFormats(stream);
    formats.writeXfs(stream);

    stream.beginRecord(Style);
    stream.put16(0x8000); // built-in style on XF 0
    stream.put8(0);       // Normal
    stream.put8(0xFF);
    stream.endRecord();

    QVector<qint64> offsets;
    for (int i = 0; i < workbook.sheetCount(); ++i) {
        stream.beginRecord(BoundSheet);
        offsets.append(stream.size());
        stream.put32(0);
        stream.put8(0); // visible
        stream.put8(0); // worksheet
        writeShortString(stream, workbook.sheet(i)->name());
        stream.endRecord();
    }
    return offsets;
}

// One cell record, built whole: this runs once per cell.
void writeCell(BiffStream &stream, const Worksheet &sheet, int row, int column, const Cell &cell,
               quint16 xf)
{
    char data[14];
    qToLittleEndian(quint16(row - 1), data);
    qToLittleEndian(quint16(column - 1), data + 2);
    qToLittleEndian(xf, data + 4);
    switch (cell.kind) {
    case Cell::Empty:
        return;
    case Cell::Text:
        qToLittleEndian(cell.payload, data + 6);
        stream.putRecord(LabelSst, data, 10);
        return;
    case Cell::Boolean:
    case Cell::Error:
        data[6] = cell.kind == Cell::Boolean ? char(cell.payload) : char(NumError);
        data[7] = cell.kind == Cell::Boolean ? 0 : 1;
        stream.putRecord(BoolErr, data, 8);
        return;
    case Cell::Integer:
    case Cell::Number:
    case Cell::Date:
    case Cell::DateTime:
        break;
    }
    // Whole numbers of 30 bits fit the four-byte RK form.
    const double number = sheet.number(cell);
    if (std::fabs(number) < (1 << 29) && number == std::floor(number)) {
        qToLittleEndian((quint32(qint32(number)) << 2) | 0x2, data + 6);
        stream.putRecord(Rk, data, 10);
        return;
    }
    quint64 bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    qToLittleEndian(bits, data + 6);
    stream.putRecord(Number, data, 14);
}

void writeRow(BiffStream &stream, int row, const Cell *cells, int count)
{
    int first = 0;
    while (first < count && cells[first].kind == Cell::Empty)
        ++first;
    if (first == count)
        return;
    int last = count - 1;
    while (cells[last].kind == Cell::Empty)
        --last;
    char data[16];
    qToLittleEndian(quint16(row - 1), data);
    qToLittleEndian(quint16(first), data + 2);
    qToLittleEndian(quint16(last + 1), data + 4);
    qToLittleEndian(quint16(0x00FF), data + 6); // default height
    qToLittleEndian(quint32(0), data + 8);
    qToLittleEndian(quint16(0x0100), data + 12);
    qToLittleEndian(CellFormatTable::DefaultXf, data + 14);
    stream.putRecord(Row, data, 16);
}

void writeSheet(BiffStream &stream, const Worksheet &sheet, bool active,
                const CellFormatTable &formats)
{
    writeBof(stream, 0x0010);

    stream.beginRecord(DefColWidth);
    stream.put16(8);
    stream.endRecord();
    for (int column = 1; column <= CellRange::MaxColumns; ++column) {
        if (sheet.columnWidth(column) == 0)
            continue;
        stream.beginRecord(ColInfo);
        stream.put16(quint16(column - 1));
        stream.put16(quint16(column - 1));
        stream.put16(quint16(sheet.columnWidth(column)));
        stream.put16(CellFormatTable::DefaultXf);
        stream.put16(0x0006); // set by the user, fitted to the contents
        stream.put16(0);
        stream.endRecord();
    }

    const CellRange used = sheet.usedRange();
    const bool empty = !sheet.value(used.firstRow, used.firstColumn).isValid() &&
                       used.firstRow == used.lastRow && used.firstColumn == used.lastColumn;
    stream.beginRecord(Dimensions);
    stream.put32(empty ? 0 : quint32(used.firstRow - 1));
    stream.put32(empty ? 0 : quint32(used.lastRow));
    stream.put16(empty ? 0 : quint16(used.firstColumn - 1));
    stream.put16(empty ? 0 : quint16(used.lastColumn));
    stream.put16(0);
    stream.endRecord();

    const SheetFormats xfs(sheet, formats);
    for (int blockStart = 1; blockStart <= sheet.rowCount(); blockStart += RowBlock) {
        const int blockEnd = qMin(blockStart + RowBlock - 1, sheet.rowCount());
        for (int row = blockStart; row <= blockEnd; ++row)
            writeRow(stream, row, sheet.rowCells(row), sheet.columnCount());
        for (int row = blockStart; row <= blockEnd; ++row) {
            const Cell *cells = sheet.rowCells(row);
            for (int column = 1; column <= sheet.columnCount(); ++column) {
                const Cell &cell = cells[column - 1];
                if (cell.kind != Cell::Empty)
                    writeCell(stream, sheet, row, column, cell, xfs.xf(row, column, cell.kind));
            }
        }
    }

    stream.beginRecord(Window2);
    // Grid, headers, zeros and outline shown; the first sheet selected and displayed.
    stream.put16(active ? 0x06B6 : 0x00B6);
    stream.put16(0);    // top row
    stream.put16(0);    // left column
    stream.put32(0x40); // automatic grid colour
    stream.put16(0);
    stream.put16(0);
    stream.put32(0);
    stream.endRecord();
    stream.emptyRecord(Eof);
}

} // namespace

bool XlsWriter::write(const Workbook &workbook, QIODevice *device, qint64 maxStreamSize)
{
    CellFormatTable formats;
    // The formats that a sheet's ranges or its cells' kinds may give a cell.
    for (int kind = 0; kind < Cell::KindCount; ++kind)
        formats.add(Worksheet::defaultFormat(Cell::Kind(kind)));
    quint32 textCells = 0;
    qint64 filledCells = 0;
    for (int i = 0; i < workbook.sheetCount(); ++i) {
        const Worksheet &sheet = *workbook.sheet(i);
        for (const auto &range : sheet.numberFormats())
            formats.add(range.second);
        for (int row = 1; row <= sheet.rowCount(); ++row) {
            const Cell *cells = sheet.rowCells(row);
            for (int column = 0; column < sheet.columnCount(); ++column) {
                textCells += cells[column].kind == Cell::Text ? 1 : 0;
                filledCells += cells[column].kind == Cell::Empty ? 0 : 1;
            }
        }
    }
    // A workbook that cannot fit is refused before anything is written: the container
    // would refuse it only after gigabytes.
    if (filledCells * SmallestCellRecord > maxStreamSize)
        return false;

    CompoundFile file(device, QStringLiteral("Workbook"), maxStreamSize);
    BiffStream stream;
    stream.setSink(PieceSize, [&](const QByteArray &piece) { return file.append(piece); });
    const QVector<qint64> sheetOffsets = writeGlobals(stream, workbook, formats);
    workbook.sharedStrings().write(stream, textCells);
    stream.emptyRecord(Eof);
    // After a refused piece the rest would only pile up in memory, never reaching the file.
    if (stream.failed())
        return false;
    for (int i = 0; i < workbook.sheetCount(); ++i) {
        const quint32 start = quint32(stream.size());
        writeSheet(stream, *workbook.sheet(i), i == 0, formats);
        if (stream.failed())
            return false;
        // A sheet's start goes into its BOUNDSHEET record, which may be on its way already.
        char offset[4];
        qToLittleEndian(start, offset);
        if (sheetOffsets.at(i) >= file.streamSize())
            stream.patch32(sheetOffsets.at(i), start);
        else if (!file.patch(sheetOffsets.at(i), QByteArray(offset, sizeof offset)))
            return false;
    }
    return stream.flush() && file.finish();
}

bool XlsWriter::save(const Workbook &workbook, const QString &fileName, qint64 maxStreamSize)
{
    return SafeFileWriter::write(
        fileName, [&](QIODevice &device) { return write(workbook, &device, maxStreamSize); });
}
