// SPDX-License-Identifier: GPL-3.0-or-later
// A workbook of the in-memory spreadsheet: its worksheets and the file it was saved to.
#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>

class SharedStringTable;
class Worksheet;

class Workbook
{
public:
    // A new workbook has one empty sheet, "Sheet1".
    Workbook();

    int sheetCount() const { return worksheets.size(); }
    // Counts from 0.
    QSharedPointer<Worksheet> sheet(int index) const { return worksheets.at(index); }
    int indexOf(const Worksheet *sheet) const;
    // The texts of all sheets' cells.
    const SharedStringTable &sharedStrings() const { return *strings; }
    // A new empty sheet at index, named "Sheet" and the next number not given yet.
    QSharedPointer<Worksheet> insertSheet(int index);

    // Writes the workbook file whole; false when it cannot be written, in which case an
    // existing file of that name is left as it was.
    bool saveAs(const QString &fileName);
    // Empty until the first successful save.
    QString fileName() const { return savedName; }

private:
    QSharedPointer<SharedStringTable> strings;
    QList<QSharedPointer<Worksheet>> worksheets;
    int sheetsNamed = 0;
    QString savedName;
};
