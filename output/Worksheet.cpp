// One worksheet of the in-memory workbook.
#include "Worksheet.h"
#include "SharedStringTable.h"

#include <QDateTime>
#include <cmath>

const QString Worksheet::GeneralFormat = QStringLiteral("General");

namespace {

using Cell = Worksheet::Cell;

// Dates count days from 1899-12-30, the time of day as the fraction.
double dayNumber(const QDate &date)
{
    static const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(date));
}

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
        return Cell::Number;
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
    int length = qMin(text.size(), Worksheet::MaxTextLength);
    if (length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    return QStringView(text).left(length);
}

bool isList(const QVariant &value)
{
    return value.type() == QVariant::List || value.type() == QVariant::StringList;
}

} // namespace

Worksheet::Worksheet(const QString &name, const QSharedPointer<SharedStringTable> &strings)
    : sheetName(name), strings(strings)
{
}

QVariant Worksheet::value(int row, int column) const
{
    if (row < 1 || row > cells.size() || column < 1 || column > cells.at(row - 1).size())
        return QVariant();
    const Cell &cell = cells.at(row - 1).at(column - 1);
    switch (cell.kind) {
    case Cell::Empty:
        return QVariant();
    case Cell::Text:
        return strings->text(cell.text).toString();
    case Cell::Boolean:
        return cell.number != 0;
    case Cell::Error:
        return std::nan("");
    case Cell::Number:
    case Cell::Date:
    case Cell::DateTime:
        return cell.number;
    }
    return QVariant();
}

void Worksheet::store(QVector<Cell> &cellsOfRow, int column, const QVariant &value)
{
    Cell cell;
    cell.kind = kindOf(value);
    switch (cell.kind) {
    case Cell::Empty:
    case Cell::Error:
        break;
    case Cell::Number:
        cell.number = value.toDouble();
        break;
    case Cell::Boolean:
        cell.number = value.toBool() ? 1 : 0;
        break;
    case Cell::Date:
        cell.number = dayNumber(value.toDate());
        break;
    case Cell::DateTime: {
        const QDateTime dateTime = value.toDateTime();
        cell.number =
            dayNumber(dateTime.date()) + dateTime.time().msecsSinceStartOfDay() / 86400000.0;
        break;
    }
    case Cell::Text:
        if (value.userType() == QMetaType::QString) {
            cell.text = strings->add(cellText(*static_cast<const QString *>(value.constData())));
        } else {
            cell.text = strings->add(cellText(value.toString()));
        }
        break;
    }
    if (column > cellsOfRow.size())
        cellsOfRow.resize(column);
    cellsOfRow[column - 1] = cell;
}

void Worksheet::setValue(int row, int column, const QVariant &value)
{
    Q_ASSERT(CellRange(row, column, row, column).isValid());
    if (!value.isValid() && (row > cells.size() || column > cells.at(row - 1).size()))
        return;
    if (row > cells.size())
        cells.resize(row);
    store(cells[row - 1], column, value);
}

void Worksheet::setValues(const CellRange &range, const QVariant &values)
{
    if (range.isEmpty())
        return;
    if (!isList(values)) {
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            for (int column = range.firstColumn; column <= range.lastColumn; ++column)
                setValue(row, column, values);
        }
        return;
    }
    const QVariantList rows = values.toList();
    const bool flat = !rows.isEmpty() && !isList(rows.first());
    const int width = range.lastColumn - range.firstColumn + 1;
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        const int index = row - range.firstRow;
        const QVariant rowValues = flat ? (index == 0 ? values : QVariant()) : rows.value(index);
        const QVariantList *list = rowValues.type() == QVariant::List
                                       ? static_cast<const QVariantList *>(rowValues.constData())
                                       : nullptr;
        const QVariantList converted = list ? QVariantList() : rowValues.toList();
        if (!list)
            list = &converted;
        if (row > cells.size()) {
            if (list->isEmpty())
                continue;
            cells.resize(row);
        }
        QVector<Cell> &cellsOfRow = cells[row - 1];
        if (cellsOfRow.size() < range.lastColumn && !list->isEmpty())
            cellsOfRow.reserve(range.lastColumn);
        for (int i = 0; i < width; ++i) {
            const QVariant &value = i < list->size() ? list->at(i) : QVariant();
            if (value.isValid() || range.firstColumn + i <= cellsOfRow.size())
                store(cellsOfRow, range.firstColumn + i, value);
        }
    }
}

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
    if (format.compare(GeneralFormat, Qt::CaseInsensitive) != 0)
        return format;
    // A date in a general cell would show as a bare day count.
    const QVector<Cell> *cellsOfRow = row <= cells.size() ? &cells.at(row - 1) : nullptr;
    const Cell::Kind kind =
        cellsOfRow && column <= cellsOfRow->size() ? cellsOfRow->at(column - 1).kind : Cell::Empty;
    if (kind == Cell::Date)
        return QStringLiteral("yyyy-mm-dd");
    if (kind == Cell::DateTime)
        return QStringLiteral("yyyy-mm-dd hh:mm:ss");
    return format;
}

CellRange Worksheet::usedRange() const
{
    CellRange used(CellRange::MaxRows + 1, CellRange::MaxColumns + 1, 0, 0);
    for (int row = 1; row <= cells.size(); ++row) {
        const QVector<Cell> &cellsOfRow = cells.at(row - 1);
        for (int column = 1; column <= cellsOfRow.size(); ++column) {
            if (cellsOfRow.at(column - 1).kind == Cell::Empty)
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
        return textWidth(strings->text(cell.text));
    case Cell::Boolean:
        return cell.number != 0 ? 4 : 5; // TRUE, FALSE
    case Cell::Error:
        return 5; // #NUM!
    case Cell::Date:
    case Cell::DateTime:
        return numberFormat(row, column).size();
    case Cell::Number:
        break;
    }
    // Whole numbers, the common case, without a conversion to text.
    const double magnitude = std::fabs(cell.number);
    if (cell.number == std::floor(cell.number) && magnitude < 1e10) {
        int digits = 1;
        for (double limit = 10; magnitude >= limit; limit *= 10)
            ++digits;
        return digits + (cell.number < 0 ? 1 : 0);
    }
    return QString::number(cell.number, 'g', 10).size();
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
        for (int row = 1; row <= cells.size(); ++row) {
            const QVector<Cell> &cellsOfRow = cells.at(row - 1);
            if (column <= cellsOfRow.size())
                widest = qMax(widest, displayWidth(cellsOfRow.at(column - 1), row, column));
        }
        widths[column - 1] = widest == 0 ? 0 : qMin(widest + MarginDigits, WidestColumn) * 256;
    }
}
