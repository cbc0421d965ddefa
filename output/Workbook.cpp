// SPDX-License-Identifier: GPL-3.0-or-later
// A workbook of the in-memory spreadsheet.
#include "Workbook.h"
#include "SharedStringTable.h"
#include "Worksheet.h"
#include "XlsWriter.h"

// All sheets share one table of texts, which must exist before insertSheet hands it to the first
// sheet.
Workbook::Workbook() : strings(QSharedPointer<SharedStringTable>::create())
{
    insertSheet(0);
}

int Workbook::indexOf(const Worksheet *sheet) const
{
    for (int i = 0; i < worksheets.size(); ++i) {
        if (worksheets.at(i).data() == sheet)
            return i;
    }
    return -1;
}

QSharedPointer<Worksheet> Workbook::insertSheet(int index)
{
    // The counter only goes up, so a second sheet inserted at index 0 is still "Sheet2".
    const QString name = QStringLiteral("Sheet%1").arg(++sheetsNamed);
    worksheets.insert(index, QSharedPointer<Worksheet>::create(name, strings));
    return worksheets.at(index);
}

bool Workbook::saveAs(const QString &fileName)
{
    if (!XlsWriter::save(*this, fileName))
        return false;
    // Set only after success: a failed save keeps the earlier name.
    savedName = fileName;
    return true;
}
