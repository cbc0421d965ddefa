// One worksheet of the in-memory workbook: cell values, number formats and column widths.
#pragma once

#include "CellRange.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

class Worksheet
{
public:
    static constexpr int MaxTextLength = 32767;
    static const QString GeneralFormat;

    explicit Worksheet(const QString &name) : sheetName(name) {}

    QString name() const { return sheetName; }

    // Rows and columns count from 1. An invalid QVariant is an empty cell.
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

    // The smallest range holding every non-empty cell; A1 for an empty sheet.
    CellRange usedRange() const;
    // Widens or narrows each column to its widest displayed text.
    void autoFit(int firstColumn, int lastColumn);
    // In 1/256 of a digit's width; 0 for the default width.
    int columnWidth(int column) const { return widths.value(column - 1); }

    // The number of rows up to the last one that ever held a value, and one row's cells
    // (index 0 is column 1); for the file writer.
    int rowCount() const { return cells.size(); }
    const QVector<QVariant> &rowCells(int row) const { return cells.at(row - 1); }

private:
    QString displayText(int row, int column) const;

    QString sheetName;
    QVector<QVector<QVariant>> cells;
    QVector<QPair<CellRange, QString>> formats;
    QVector<int> widths;
};
