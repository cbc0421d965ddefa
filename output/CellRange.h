// SPDX-License-Identifier: GPL-3.0-or-later
// A rectangle of worksheet cells, 1-based like the automation interface, with address parsing.
#pragma once

#include <QString>

class CellRange
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;

    CellRange() = default;
    CellRange(int firstRow, int firstColumn, int lastRow, int lastColumn);

    // "A2:F7", "B3", "$A$1" (letters in either case). A range whose end lies before its
    // start ("B2:B1") is valid and empty. An address that is malformed or reaches beyond
    // the sheet gives an invalid range.
    static CellRange fromAddress(const QString &address);

    // Both corners lie inside the sheet.
    bool isValid() const;
    bool isEmpty() const { return lastRow < firstRow || lastColumn < firstColumn; }
    bool contains(int row, int column) const;
    bool contains(const CellRange &other) const;

    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = -1;
    int lastColumn = -1;
};
