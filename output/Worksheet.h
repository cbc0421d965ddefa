// SPDX-License-Identifier: GPL-3.0-or-later
// One worksheet of the in-memory workbook: cell values, number formats and column widths.
#pragma once

#include "CellRange.h"

#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVector>

class SharedStringTable;

class Worksheet
{
public:
    static constexpr int MaxTextLength = 32767;
    static const QString GeneralFormat;
    static const QString DateFormat;
    static const QString DateTimeFormat;

    // A stored cell, eight bytes: a million rows of six cells take 48 MB. Texts live in the
    // workbook's string table, so a million cells of a few texts hold each text once.
    struct Cell
    {
        enum Kind : quint8 { Empty, Integer, Number, Date, DateTime, Text, Boolean, Error };
        static constexpr int KindCount = Error + 1;
        Kind kind = Empty;
        // Integer: the value's bits; Number, Date and DateTime (days from 1899-12-30): the
        // index in the sheet's numbers; Text: the index in the string table; Boolean: 0 or 1.
        quint32 payload = 0;
    };

    // The format a cell of this kind shows in where its range's format is General: a date
    // would show as a bare day count.
    static const QString &defaultFormat(Cell::Kind kind);

    // Texts go into strings, which the workbook's sheets share.
    Worksheet(const QString &name, const QSharedPointer<SharedStringTable> &strings);

    QString name() const { return sheetName; }

    // Rows and columns count from 1. An invalid QVariant is an empty cell. Numbers read back
    // as doubles, dates and date-times as their day count, like the file holds them; texts
    // longer than MaxTextLength are cut there. A date text (see DateText::parse) set into a
    // cell formatted for dates is stored as that date.
    QVariant value(int row, int column) const;
    void setValue(int row, int column, const QVariant &value);

    // A scalar goes into every cell of the range; a list of row lists fills the range from
    // its top left corner (a flat list is one row). Cells of the range that the block does
    // not reach are emptied, values beyond the range are dropped.
    void setValues(const CellRange &range, const QVariant &values);
    // One cell's value, or the range as a list of row lists.
    QVariant values(const CellRange &range) const;

    // Later formats win over earlier ones where ranges overlap.
    void setNumberFormat(const CellRange &range, const QString &format);
    QString numberFormat(int row, int column) const;
    // The ranges with their formats, oldest first; for the file writer.
    const QVector<QPair<CellRange, QString>> &numberFormats() const { return formats; }

    // The smallest range holding every non-empty cell; A1 for an empty sheet.
    CellRange usedRange() const;
    // Widens or narrows each column to its widest displayed text.
    void autoFit(int firstColumn, int lastColumn);
    // In 1/256 of a digit's width; 0 for the default width.
    int columnWidth(int column) const { return widths.value(column - 1); }

    // The number of rows up to the last one that ever held a value, the number of columns up
    // to the last one, and one row's cells (index 0 is column 1); for the file writer.
    int rowCount() const { return rows; }
    int columnCount() const { return columns; }
    const Cell *rowCells(int row) const { return cells.constData() + (row - 1) * columns; }
    // The value of an Integer, Number, Date or DateTime cell.
    double number(const Cell &cell) const
    {
        return cell.kind == Cell::Integer ? double(qint32(cell.payload))
                                          : numbers.at(int(cell.payload));
    }

private:
    // Makes room for the cell; false for an empty value where no cell was (nothing to do).
    bool reach(int row, int column, bool empty);
    Cell &cell(int row, int column) { return cells[(row - 1) * columns + column - 1]; }
    void store(int row, int column, const QVariant &value);
    int displayWidth(const Cell &cell, int row, int column) const;
    // Whether the cell's number format shows dates.
    bool showsDates(int row, int column) const;

    QString sheetName;
    QSharedPointer<SharedStringTable> strings;
    // Row after row, each as wide as the widest: a row costs no allocation of its own.
    QVector<Cell> cells;
    // Numbers other than 32-bit integers, which are rare in a record table.
    QVector<double> numbers;
    int rows = 0;
    int columns = 0;
    QVector<QPair<CellRange, QString>> formats;
    // Whether each of formats shows dates, decided once per format, not once per cell.
    QVector<bool> dateFormats;
    QVector<int> widths;
};
