// A workbook of the in-memory spreadsheet.
#include "Workbook.h"
#include "Worksheet.h"
#include "XlsWriter.h"

Workbook::Workbook()
{
    worksheets.append(QSharedPointer<Worksheet>::create(QStringLiteral("Sheet1")));
}

bool Workbook::saveAs(const QString &fileName)
{
    if (!XlsWriter::save(*this, fileName))
        return false;
    savedName = fileName;
    return true;
}
