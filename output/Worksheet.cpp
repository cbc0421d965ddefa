// One worksheet of the in-memory workbook.
#include "Worksheet.h"

#include <QtMath>

const QString Worksheet::GeneralFormat = QStringLiteral("General");

QVariant Worksheet::value(int row, int column) const
{
    if (row < 1 || row > cells.size())
        return QVariant();
    return cells.at(row - 1).value(column - 1);
}

void Worksheet::setValue(int row, int column, const QVariant &value)
{
    Q_ASSERT(CellRange(row, column, row, column).isValid());
    if (!value.isValid() && (row > cells.size() || column > cells.at(row - 1).size()))
        return;
    if (row > cells.size())
        cells.resize(row);
    QVector<QVariant> &cellsOfRow = cells[row - 1];
    if (column > cellsOfRow.size())
        cellsOfRow.resize(column);
    cellsOfRow[column - 1] = value;
}

namespace {

bool isList(const QVariant &value)
{
    return value.type() == QVariant::List || value.type() == QVariant::StringList;
}

} // namespace

void Worksheet::setValues(const CellRange &range, const QVariant &values)
{
    const bool block = isList(values);
    QVariantList rows = values.toList();
    if (block && !rows.isEmpty() && !isList(rows.first()))
        rows = {QVariant(rows)};
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        const QVariantList rowValues = rows.value(row - range.firstRow).toList();
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            setValue(row, column, block ? rowValues.value(column - range.firstColumn) : values);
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
    switch (value(row, column).userType()) {
    case QMetaType::QDate:
        return QStringLiteral("yyyy-mm-dd");
    case QMetaType::QDateTime:
        return QStringLiteral("yyyy-mm-dd hh:mm:ss");
    default:
        return format;
    }
}

CellRange Worksheet::usedRange() const
{
    CellRange used(CellRange::MaxRows + 1, CellRange::MaxColumns + 1, 0, 0);
    for (int row = 1; row <= cells.size(); ++row) {
        const QVector<QVariant> &cellsOfRow = cells.at(row - 1);
        for (int column = 1; column <= cellsOfRow.size(); ++column) {
            if (!cellsOfRow.at(column - 1).isValid())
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
int textWidth(const QString &text)
{
    int widest = 0;
    int width = 0;
    for (const uint c : text.toUcs4()) {
        if (c == '\n') {
            width = 0;
            continue;
        }
        width += isWide(c) ? 2 : 1;
        widest = qMax(widest, width);
    }
    return widest;
}

} // namespace

QString Worksheet::displayText(int row, int column) const
{
    const QVariant cell = value(row, column);
    switch (cell.userType()) {
    case QMetaType::Bool:
        return cell.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(cell.toDouble(), 'g', 10);
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return numberFormat(row, column);
    default:
        return cell.toString();
    }
}

void Worksheet::autoFit(int firstColumn, int lastColumn)
{
    // A cell's text plus a margin, capped at the widest column the file format holds.
    constexpr int MarginDigits = 1;
    constexpr int WidestColumn = 255;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        int widest = 0;
        for (int row = 1; row <= cells.size(); ++row)
            widest = qMax(widest, textWidth(displayText(row, column)));
        if (widths.size() < column)
            widths.resize(column);
        widths[column - 1] = widest == 0 ? 0 : qMin(widest + MarginDigits, WidestColumn) * 256;
    }
}
