// Writes a workbook as an Excel 97-2003 file: BIFF8 records in a compound-file container.
#pragma once

#include <QByteArray>
#include <QString>

class Workbook;

class XlsWriter
{
public:
    // Writes through a temporary file that replaces fileName only when complete; false
    // when the file cannot be written, and then nothing of it is left behind.
    static bool save(const Workbook &workbook, const QString &fileName);

    // The workbook stream that the container holds.
    static QByteArray workbookStream(const Workbook &workbook);
};
