// SPDX-License-Identifier: GPL-3.0-or-later
// A rectangle of worksheet cells and its address parsing.
#include "CellRange.h"

#include <QRegularExpression>

CellRange::CellRange(int firstRow, int firstColumn, int lastRow, int lastColumn)
    : firstRow(firstRow), firstColumn(firstColumn), lastRow(lastRow), lastColumn(lastColumn)
{
}

namespace {

// One corner: column letters and row digits; false when malformed or beyond the sheet.
bool parseCorner(const QString &text, int *row, int *column)
{
    // The limits of three letters and seven digits keep both numbers far inside an int; the
    // sheet's own bounds are checked below.
    static const QRegularExpression corner(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const QRegularExpressionMatch match = corner.match(text);
    if (!match.hasMatch())
        return false;
    // Letters count in base 26 with A as 1: "AB" is 1 * 26 + 2 = 28, and "IV" is 9 * 26 + 22 =
    // 256, the last column allowed.
    int letters = 0;
    for (const QChar c : match.capturedRef(1))
        letters = letters * 26 + (c.toUpper().unicode() - 'A' + 1);
    *column = letters;
    *row = match.capturedRef(2).toInt();
    // Row 0 matches the pattern and is refused here.
    return *row >= 1 && *row <= CellRange::MaxRows && *column <= CellRange::MaxColumns;
}

} // namespace

CellRange CellRange::fromAddress(const QString &address)
{
    // Splitting gives at least one part, so first() is valid even for an empty address, which then
    // fails as a corner. "A2:" fails through its empty second corner.
    const QStringList corners = address.trimmed().split(QLatin1Char(':'));
    if (corners.size() > 2)
        return CellRange();
    CellRange range;
    if (!parseCorner(corners.first(), &range.firstRow, &range.firstColumn))
        return CellRange();
    if (corners.size() == 1) {
        range.lastRow = range.firstRow;
        range.lastColumn = range.firstColumn;
    } else if (!parseCorner(corners.last(), &range.lastRow, &range.lastColumn)) {
        return CellRange();
    }
    return range;
}

// The order of the corners isn't checked, so a range can be valid and empty.
bool CellRange::isValid() const
{
    return firstRow >= 1 && firstColumn >= 1 && lastRow >= 1 && lastColumn >= 1 &&
           firstRow <= MaxRows && lastRow <= MaxRows && firstColumn <= MaxColumns &&
           lastColumn <= MaxColumns;
}

bool CellRange::contains(int row, int column) const
{
    return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
}

// An empty range lies in every other; for the rest, two opposite corners inside put the whole
// rectangle inside.
bool CellRange::contains(const CellRange &other) const
{
    return other.isEmpty() || (contains(other.firstRow, other.firstColumn) &&
                               contains(other.lastRow, other.lastColumn));
}
