// SPDX-License-Identifier: GPL-3.0-or-later
// One worksheet of the in-memory workbook.
#include "Worksheet.h"
#include "DateText.h"
#include "SharedStringTable.h"

#include <QDateTime>
#include <climits>
#include <cmath>

// Spreadsheet format codes, not Qt's: mm stands for the month, or for minutes when it follows hh.
const QString Worksheet::GeneralFormat = QStringLiteral("General");
const QString Worksheet::DateFormat = QStringLiteral("yyyy-mm-dd");
const QString Worksheet::DateTimeFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");

namespace {

using Cell = Worksheet::Cell;

// A first sorting by type only; store then settles Integer or Number by the value itself. Any type
// not listed is kept as text.
Cell::Kind kindOf(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return Cell::Empty;
    case QMetaType::Bool:
        return Cell::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return Cell::Integer;
    case QMetaType::QDate:
        return Cell::Date;
    case QMetaType::QDateTime:
        return Cell::DateTime;
    case QMetaType::Double:
    case QMetaType::Float:
        // No number stands for NaN or infinity in the file: they become an error cell.
        return std::isfinite(value.toDouble()) ? Cell::Number : Cell::Error;
    default:
        return Cell::Text;
    }
}

// Longer texts make a file that the spreadsheet application refuses.
QStringView cellText(const QString &text)
{
    // A cut can fall inside a surrogate pair; its first half is then dropped as well, leaving one
    // unit less than the limit. The result points into text and must not outlive it.
    int length = qMin(text.size(), Worksheet::MaxTextLength);
    if (length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    return QStringView(text).left(length);
}

// The kinds whose value is kept in the sheet's numbers.
bool holdsNumber(Cell::Kind kind)
{
    return kind == Cell::Number || kind == Cell::Date || kind == Cell::DateTime;
}

bool isList(const QVariant &value)
{
    return value.type() == QVariant::List || value.type() == QVariant::StringList;
}

} // namespace

const QString &Worksheet::defaultFormat(Cell::Kind kind)
{
    return kind == Cell::Date       ? DateFormat
           : kind == Cell::DateTime ? DateTimeFormat
                                    : GeneralFormat;
}

Worksheet::Worksheet(const QString &name, const QSharedPointer<SharedStringTable> &strings)
    : sheetName(name), strings(strings)
{
}

// Rows and columns count from 1, and cells outside the stored grid read as empty. Dates come back
// as numbers, not as QDate.
QVariant Worksheet::value(int row, int column) const
{
    if (row < 1 || row > rows || column < 1 || column > columns)
        return QVariant();
    const Cell &cell = rowCells(row)[column - 1];
    switch (cell.kind) {
    case Cell::Empty:
        return QVariant();
    case Cell::Text:
        return strings->text(cell.payload).toString();
    case Cell::Boolean:
        return cell.payload != 0;
    case Cell::Error:
        return std::nan("");
    case Cell::Integer:
    case Cell::Number:
    case Cell::Date:
    case Cell::DateTime:
        return number(cell);
    }
    return QVariant();
}

// Grows the grid to take in the cell and tells whether the cell exists afterwards. An empty value
// beyond the grid does not enlarge it.
bool Worksheet::reach(int row, int column, bool empty)
{
    if (row <= rows && column <= columns)
        return true;
    if (empty)
        return false;
    if (column > columns) {
        // Wider rows: every row moves to its new place, which happens once per new width.
        QVector<Cell> wider(rows * column);
        // Rows lie one after another. Widening two rows from 3 to 5 columns moves the second from
        // index 3 to index 5.
        for (int r = 0; r < rows; ++r)
            std::copy(cells.constBegin() + r * columns, cells.constBegin() + (r + 1) * columns,
                      wider.begin() + r * column);
        cells.swap(wider);
        columns = column;
    }
    if (row > rows) {
        // Uses the new width, so widening has to come first; more rows at the end leave the
        // indexes of the others unchanged.
        cells.resize(row * columns);
        rows = row;
    }
    return true;
}

// Settles the kind, then the payload, and writes the cell last. The payload is the value itself
// for Integer and Boolean, an index into numbers for Number, Date and DateTime, and a key into the
// shared strings for Text.
void Worksheet::store(int row, int column, const QVariant &value)
{
    Cell stored;
    stored.kind = kindOf(value);
    double number = 0;
    switch (stored.kind) {
    case Cell::Empty:
    case Cell::Error:
        break;
    case Cell::Integer:
    case Cell::Number:
        number = value.toDouble();
        break;
    case Cell::Boolean:
        stored.payload = value.toBool() ? 1 : 0;
        break;
    case Cell::Date:
        number = DateText::dayNumber(value.toDate());
        break;
    case Cell::DateTime: {
        const QDateTime dateTime = value.toDateTime();
        // The time is a fraction of the day: 18:00 is 64800000 / 86400000 = 0.75.
        number = DateText::dayNumber(dateTime.date()) +
                 dateTime.time().msecsSinceStartOfDay() / 86400000.0;
        break;
    }
    case Cell::Text: {
        // A QString is read in place, without a copy; converted holds the text of other types and
        // has to live as long as text does.
        const QString converted =
            value.userType() == QMetaType::QString ? QString() : value.toString();
        const QString &text = value.userType() == QMetaType::QString
                                  ? *static_cast<const QString *>(value.constData())
                                  : converted;
        // A date text becomes a date where the cell is formatted for dates, as it does when
        // typed into such a cell.
        bool withTime = false;
        // Only the format in force now counts: a text stored before setNumberFormat stays text.
        if (showsDates(row, column) && DateText::parse(text, &number, &withTime))
            stored.kind = withTime ? Cell::DateTime : Cell::Date;
        else
            stored.payload = strings->add(cellText(text));
        break;
    }
    }
    if (stored.kind == Cell::Integer || stored.kind == Cell::Number) {
        // The type does not matter here: 5.0 becomes an Integer, while 2.5 and 3000000000 become
        // Numbers. The range is checked before the cast to 32 bits, which could not hold more.
        const bool whole = number == std::floor(number) && number >= INT_MIN && number <= INT_MAX;
        stored.kind = whole ? Cell::Integer : Cell::Number;
        if (whole)
            stored.payload = quint32(qint32(number));
    }
    if (holdsNumber(stored.kind)) {
        // A cell set over and over keeps its place in numbers, which would otherwise grow
        // with every set.
        if (row <= rows && column <= columns && holdsNumber(cell(row, column).kind)) {
            stored.payload = cell(row, column).payload;
            numbers[int(stored.payload)] = number;
        } else {
            stored.payload = quint32(numbers.size());
            numbers.append(number);
        }
    }
    // An empty value clears a cell inside the grid and leaves no trace outside it.
    if (reach(row, column, stored.kind == Cell::Empty))
        cell(row, column) = stored;
}

void Worksheet::setValue(int row, int column, const QVariant &value)
{
    Q_ASSERT(CellRange(row, column, row, column).isValid());
    store(row, column, value);
}

// Takes three shapes: a single value fills every cell, a flat list fills the first row, and a list
// of lists goes row by row. Cells that the lists do not reach are emptied and surplus values are
// ignored: [1, 2] set on A1:C2 fills A1 and B1 and clears the other four.
void Worksheet::setValues(const CellRange &range, const QVariant &values)
{
    if (range.isEmpty())
        return;
    if (!isList(values)) {
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            for (int column = range.firstColumn; column <= range.lastColumn; ++column)
                store(row, column, values);
        }
        return;
    }
    const QVariantList rowList = values.toList();
    const bool flat = !rowList.isEmpty() && !isList(rowList.first());
    const int width = range.lastColumn - range.firstColumn + 1;
    const QVariant empty;
    // Room for the whole block at once, not row by row.
    if (!rowList.isEmpty()) {
        // The grid that covers both the old cells and the block: 10 x 3 cells and a block down to
        // row 20, column 5 need 20 * 5 = 100.
        const int needed = qMax(rows, range.lastRow) * qMax(columns, range.lastColumn);
        // Doubled at least, so that a table set in slices is copied a few times, not per slice.
        if (needed > cells.capacity())
            cells.reserve(qMax(needed, 2 * cells.capacity()));
    }
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        const int index = row - range.firstRow;
        const QVariant rowValues = flat ? (index == 0 ? values : QVariant()) : rowList.value(index);
        const QVariantList *list = rowValues.type() == QVariant::List
                                       ? static_cast<const QVariantList *>(rowValues.constData())
                                       : nullptr;
        const QVariantList converted = list ? QVariantList() : rowValues.toList();
        if (!list)
            list = &converted;
        for (int i = 0; i < width; ++i)
            store(row, range.firstColumn + i, i < list->size() ? list->at(i) : empty);
    }
}

// The counterpart of setValues: one cell gives its bare value, any larger range a list of row
// lists, even when it is a single row.
QVariant Worksheet::values(const CellRange &range) const
{
    if (range.firstRow == range.lastRow && range.firstColumn == range.lastColumn)
        return value(range.firstRow, range.firstColumn);
    QVariantList rows;
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        QVariantList rowValues;
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            rowValues.append(value(row, column));
        rows.append(QVariant(rowValues));
    }
    return rows;
}

void Worksheet::setNumberFormat(const CellRange &range, const QString &format)
{
    if (range.isEmpty())
        return;
    // Ranges hidden under the new one no longer decide any cell.
    formats.erase(std::remove_if(formats.begin(), formats.end(),
                                 [&](const QPair<CellRange, QString> &earlier) {
                                     return range.contains(earlier.first);
                                 }),
                  formats.end());
    formats.append(qMakePair(range, format));
    // dateFormats runs parallel to formats, and erasing shifts the indexes, so it is rebuilt
    // whole. It spares store from examining the format for each text.
    dateFormats.clear();
    for (const auto &each : qAsConst(formats))
        dateFormats.append(DateText::isDateFormat(each.second));
}

bool Worksheet::showsDates(int row, int column) const
{
    // From the newest range back: where ranges overlap, the one set last decides.
    for (int i = formats.size() - 1; i >= 0; --i) {
        if (formats.at(i).first.contains(row, column))
            return dateFormats.at(i);
    }
    return false;
}

QString Worksheet::numberFormat(int row, int column) const
{
    QString format = GeneralFormat;
    for (auto it = formats.crbegin(); it != formats.crend(); ++it) {
        if (it->first.contains(row, column)) {
            format = it->second;
            break;
        }
    }
    // A format other than General stands as given. With General, in whatever case, the cell's kind
    // chooses, so a date shows as yyyy-mm-dd.
    if (format.compare(GeneralFormat, Qt::CaseInsensitive) != 0)
        return format;
    const Cell::Kind kind =
        row <= rows && column <= columns ? rowCells(row)[column - 1].kind : Cell::Empty;
    // General keeps the spelling it was given.
    const QString &byKind = defaultFormat(kind);
    return byKind == GeneralFormat ? format : byKind;
}

CellRange Worksheet::usedRange() const
{
    // Starts inside out, so that the first filled cell sets all four edges: B3 alone gives rows 3
    // to 3 and columns 2 to 2. A sheet without filled cells stays inside out and is reported as
    // A1.
    CellRange used(CellRange::MaxRows + 1, CellRange::MaxColumns + 1, 0, 0);
    for (int row = 1; row <= rows; ++row) {
        const Cell *cellsOfRow = rowCells(row);
        for (int column = 1; column <= columns; ++column) {
            if (cellsOfRow[column - 1].kind == Cell::Empty)
                continue;
            used.firstRow = qMin(used.firstRow, row);
            used.lastRow = qMax(used.lastRow, row);
            used.firstColumn = qMin(used.firstColumn, column);
            used.lastColumn = qMax(used.lastColumn, column);
        }
    }
    return used.isEmpty() ? CellRange(1, 1, 1, 1) : used;
}

namespace {

// Characters that East Asian fonts draw twice as wide as a digit.
bool isWide(uint c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Width in digit widths of the widest line.
int textWidth(QStringView text)
{
    int widest = 0;
    int width = 0;
    const int length = int(text.size());
    for (int i = 0; i < length; ++i) {
        uint c = text.at(i).unicode();
        if (c == '\n') {
            width = 0;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < length && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(ushort(c), text.at(++i).unicode());
        // The wide ranges start at 0x1100, so lower codes skip the test.
        width += c < 0x1100 ? 1 : isWide(c) ? 2 : 1;
        widest = qMax(widest, width);
    }
    return widest;
}

} // namespace

int Worksheet::displayWidth(const Cell &cell, int row, int column) const
{
    switch (cell.kind) {
    case Cell::Empty:
        return 0;
    case Cell::Text:
        return textWidth(strings->text(cell.payload));
    case Cell::Boolean:
        return cell.payload != 0 ? 4 : 5; // TRUE, FALSE
    case Cell::Error:
        return 5; // #NUM!
    case Cell::Date:
    case Cell::DateTime:
        // The format's length stands for the text's: yyyy-mm-dd has 10 characters, as has the date
        // it shows.
        return numberFormat(row, column).size();
    case Cell::Integer:
    case Cell::Number:
        break;
    }
    // Whole numbers, the common case, without a conversion to text.
    const double value = number(cell);
    if (cell.kind == Cell::Integer) {
        // -125 passes the limits 10 and 100, which makes 3 digits, and the sign makes 4.
        int digits = 1;
        for (double limit = 10; std::fabs(value) >= limit; limit *= 10)
            ++digits;
        return digits + (value < 0 ? 1 : 0);
    }
    // At most ten significant digits count: 3.14159265358979 is measured as 3.141592654, 11
    // characters.
    return QString::number(value, 'g', 10).size();
}

void Worksheet::autoFit(int firstColumn, int lastColumn)
{
    // A cell's text plus a margin, capped at the widest column the file format holds.
    constexpr int MarginDigits = 1;
    constexpr int WidestColumn = 255;
    if (widths.size() < lastColumn)
        widths.resize(lastColumn);
    for (int column = firstColumn; column <= lastColumn; ++column) {
        int widest = 0;
        // Columns beyond the grid have no cells to measure and get 0, like empty ones.
        for (int row = 1; column <= columns && row <= rows; ++row)
            widest = qMax(widest, displayWidth(rowCells(row)[column - 1], row, column));
        // Widths are in 256ths of a digit: a column of dates, 10 wide, gets (10 + 1) * 256 = 2816.
        widths[column - 1] = widest == 0 ? 0 : qMin(widest + MarginDigits, WidestColumn) * 256;
    }
}
