// Writes a workbook as an Excel 97-2003 file.
#include "XlsWriter.h"
#include "BiffStream.h"
#include "CellFormatTable.h"
#include "CompoundFile.h"
#include "SharedStringTable.h"
#include "Workbook.h"
#include "Worksheet.h"

#include <QDateTime>
#include <QSaveFile>
#include <QVector>
#include <cmath>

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

enum class CellKind { Empty, Number, Text, Boolean, Error };

CellKind kindOf(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return CellKind::Empty;
    case QMetaType::Bool:
        return CellKind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return CellKind::Number;
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble()) ? CellKind::Number : CellKind::Error;
    default:
        return CellKind::Text;
    }
}

// Dates count days from 1899-12-30, the time of day as the fraction.
double numberOf(const QVariant &value)
{
    static const QDate epoch(1899, 12, 30);
    switch (value.userType()) {
    case QMetaType::QDate:
        return double(epoch.daysTo(value.toDate()));
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return double(epoch.daysTo(dateTime.date())) +
               dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    }
    default:
        return value.toDouble();
    }
}

// Longer texts make a file that the spreadsheet application refuses.
QString cellText(const QVariant &value)
{
    QString text = value.toString();
    if (text.size() > Worksheet::MaxTextLength) {
        int length = Worksheet::MaxTextLength;
        if (text.at(length - 1).isHighSurrogate())
            --length;
        text.truncate(length);
    }
    return text;
}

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
    stream.putCharacters(text, 0, text.size(), true);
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

void writeCell(BiffStream &stream, const Worksheet &sheet, int row, int column,
               const QVariant &value, const SharedStringTable &strings,
               const CellFormatTable &formats)
{
    const CellKind kind = kindOf(value);
    if (kind == CellKind::Empty)
        return;
    const quint16 xf = formats.xfIndex(sheet.numberFormat(row, column));
    const double number = kind == CellKind::Number ? numberOf(value) : 0.0;
    // Whole numbers of 30 bits fit the four-byte RK form.
    const bool rk =
        kind == CellKind::Number && std::fabs(number) < (1 << 29) && number == std::floor(number);
    stream.beginRecord(kind == CellKind::Text     ? LabelSst
                       : kind == CellKind::Number ? (rk ? Rk : Number)
                                                  : BoolErr);
    stream.put16(quint16(row - 1));
    stream.put16(quint16(column - 1));
    stream.put16(xf);
    switch (kind) {
    case CellKind::Text:
        stream.put32(strings.index(cellText(value)));
        break;
    case CellKind::Number:
        if (rk)
            stream.put32((quint32(qint32(number)) << 2) | 0x2);
        else
            stream.putDouble(number);
        break;
    case CellKind::Boolean:
        stream.put8(value.toBool() ? 1 : 0);
        stream.put8(0);
        break;
    case CellKind::Error:
        stream.put8(NumError);
        stream.put8(1);
        break;
    case CellKind::Empty:
        break;
    }
    stream.endRecord();
}

void writeSheet(BiffStream &stream, const Worksheet &sheet, const SharedStringTable &strings,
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

    for (int blockStart = 1; blockStart <= sheet.rowCount(); blockStart += RowBlock) {
        const int blockEnd = qMin(blockStart + RowBlock - 1, sheet.rowCount());
        for (int row = blockStart; row <= blockEnd; ++row) {
            const QVector<QVariant> &cells = sheet.rowCells(row);
            int first = 0;
            while (first < cells.size() && !cells.at(first).isValid())
                ++first;
            if (first == cells.size())
                continue;
            int last = cells.size() - 1;
            while (!cells.at(last).isValid())
                --last;
            stream.beginRecord(Row);
            stream.put16(quint16(row - 1));
            stream.put16(quint16(first));
            stream.put16(quint16(last + 1));
            stream.put16(0x00FF); // default height
            stream.put16(0);
            stream.put16(0);
            stream.put16(0x0100);
            stream.put16(CellFormatTable::DefaultXf);
            stream.endRecord();
        }
        for (int row = blockStart; row <= blockEnd; ++row) {
            const QVector<QVariant> &cells = sheet.rowCells(row);
            for (int column = 1; column <= cells.size(); ++column)
                writeCell(stream, sheet, row, column, cells.at(column - 1), strings, formats);
        }
    }

    stream.beginRecord(Window2);
    stream.put16(0x06B6); // grid, headers, zeros, outline shown; selected and displayed
    stream.put16(0);      // top row
    stream.put16(0);      // left column
    stream.put32(0x40);   // automatic grid colour
    stream.put16(0);
    stream.put16(0);
    stream.put32(0);
    stream.endRecord();
    stream.emptyRecord(Eof);
}

} // namespace

QByteArray XlsWriter::workbookStream(const Workbook &workbook)
{
    SharedStringTable strings;
    CellFormatTable formats;
    for (int i = 0; i < workbook.sheetCount(); ++i) {
        const Worksheet &sheet = *workbook.sheet(i);
        for (int row = 1; row <= sheet.rowCount(); ++row) {
            const QVector<QVariant> &cells = sheet.rowCells(row);
            for (int column = 1; column <= cells.size(); ++column) {
                const CellKind kind = kindOf(cells.at(column - 1));
                if (kind == CellKind::Empty)
                    continue;
                formats.add(sheet.numberFormat(row, column));
                if (kind == CellKind::Text)
                    strings.add(cellText(cells.at(column - 1)));
            }
        }
    }

    BiffStream stream;
    const QVector<qint64> sheetOffsets = writeGlobals(stream, workbook, formats);
    strings.write(stream);
    stream.emptyRecord(Eof);
    for (int i = 0; i < workbook.sheetCount(); ++i) {
        stream.patch32(sheetOffsets.at(i), quint32(stream.size()));
        writeSheet(stream, *workbook.sheet(i), strings, formats);
    }
    return stream.data();
}

bool XlsWriter::save(const Workbook &workbook, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!CompoundFile(QStringLiteral("Workbook"), workbookStream(workbook)).write(&file))
        return false;
    return file.commit();
}
