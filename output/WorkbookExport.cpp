// SPDX-License-Identifier: GPL-3.0-or-later
// A table model written to a workbook file through the spreadsheet application's automation.
#include "WorkbookExport.h"

#include "AutomationObject.h"
#include "CellRange.h"

#include <QAbstractItemModel>
#include <QDir>

#include <memory>

namespace {

using Object = std::unique_ptr<AutomationObject>;

// A sheet holds the header row and this many table rows.
constexpr int RowsPerSheet = CellRange::MaxRows - 1;
// Rows handed to the sheet in one call.
constexpr int SliceRows = 2048;

// Fills one sheet with the header and the table rows [firstRow, firstRow + rowCount); false
// when an object it needs cannot be obtained.
bool fillSheet(AutomationObject *sheet, const QAbstractItemModel &model, const QStringList &titles,
               int firstRow, int rowCount)
{
    const int columnCount = model.columnCount();
    for (int column = 1; column <= columnCount; ++column) {
        const Object cell(sheet->querySubObject("Cells(int,int)", 1, column));
        if (!cell)
            return false;
        cell->dynamicCall("Value", titles.value(column - 1));
    }

    const QString lastColumn = QString(QChar(64 + columnCount));
    const QString lastRow = QString::number(rowCount + 1);
    auto range = [&](const QString &first, const QString &last) {
        return Object(sheet->querySubObject("Range(const QString&)",
                                            QStringLiteral("%1:%2%3").arg(first, last, lastRow)));
    };
    // The formats go on before the data, so the texts stay texts.
    const Object dates = range(QStringLiteral("B2"), QStringLiteral("B"));
    const Object texts = range(QStringLiteral("C2"), lastColumn);
    if (!dates || !texts)
        return false;
    dates->dynamicCall("SetNumberFormat(const QString&)", QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    texts->dynamicCall("SetNumberFormat(const QString&)", QStringLiteral("@"));

    // In slices: the cells of a slice are built, stored and freed while the allocator still
    // has the previous slice's memory at hand, rather than a whole sheet of them at once.
    for (int first = 0; first < rowCount; first += SliceRows) {
        const int count = qMin(SliceRows, rowCount - first);
        QVariantList rows;
        rows.reserve(count);
        for (int row = firstRow + first; row < firstRow + first + count; ++row) {
            QVariantList cells;
            cells.reserve(columnCount);
            for (int column = 0; column < columnCount; ++column) {
                const QModelIndex index = model.index(row, column);
                if (index.isValid())
                    cells << index.data();
            }
            rows << QVariant(cells);
        }
        const Object data(sheet->querySubObject(
            "Range(const QString&)",
            QStringLiteral("A%1:%2%3").arg(first + 2).arg(lastColumn).arg(first + count + 1)));
        if (!data)
            return false;
        data->setProperty("Value", rows);
    }

    const Object used(sheet->querySubObject("UsedRange"));
    const Object usedColumns(used ? used->querySubObject("Columns") : nullptr);
    if (!usedColumns)
        return false;
    usedColumns->dynamicCall("AutoFit");
    return true;
}

// The first sheet takes the table's first rows; each further sheet is added after the last
// one and takes the next rows, so a long recording continues on "Sheet2", "Sheet3", ...
bool fillWorkbook(AutomationObject *workbook, const QAbstractItemModel &model,
                  const QStringList &titles)
{
    const Object sheets(workbook->querySubObject("Sheets"));
    if (!sheets)
        return false;
    Object sheet(sheets->querySubObject("Item(int)", 1));
    const int rowCount = model.rowCount();
    for (int firstRow = 0;; firstRow += RowsPerSheet) {
        if (!sheet || !fillSheet(sheet.get(), model, titles, firstRow,
                                 qMin(RowsPerSheet, rowCount - firstRow)))
            return false;
        if (firstRow + RowsPerSheet >= rowCount)
            return true;
        sheet.reset(
            sheets->querySubObject("Add(QVariant,QVariant)", QVariant(), sheet->asVariant()));
    }
}

} // namespace

WorkbookExport::Result WorkbookExport::write(const QAbstractItemModel &model,
                                             const QStringList &titles, const QString &fileName)
{
    AutomationObject excel;
    if (!excel.setControl(QStringLiteral("Excel.Application")))
        return Result::NoApplication;
    excel.dynamicCall("SetVisible(bool)", false);
    excel.setProperty("DisplayAlerts", false);

    bool saved = false;
    const Object workbooks(excel.querySubObject("Workbooks"));
    if (workbooks) {
        workbooks->dynamicCall("Add");
        const Object workbook(excel.querySubObject("ActiveWorkBook"));
        if (workbook) {
            saved = fillWorkbook(workbook.get(), model, titles) &&
                    workbook
                        ->dynamicCall("SaveAs(const QString &,int,QString,QString,bool,bool)",
                                      QDir::toNativeSeparators(fileName), -4143, QString(),
                                      QString(), false, false)
                        .toBool();
            workbook->dynamicCall("Close(Boolean)", false);
        }
    }
    excel.dynamicCall("Quit(void)");
    return saved ? Result::Saved : Result::Failed;
}
