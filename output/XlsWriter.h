// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a workbook as an Excel 97-2003 file: BIFF8 records in a compound-file container.
#pragma once

#include "CompoundFile.h"

#include <QString>

class QIODevice;
class Workbook;

class XlsWriter
{
public:
    // Writes through a temporary file that replaces fileName only when complete; false
    // when the file cannot be written or its workbook stream would pass maxStreamSize (the
    // container's limit; smaller only in tests), and then nothing of it is left behind.
    static bool save(const Workbook &workbook, const QString &fileName,
                     qint64 maxStreamSize = CompoundFile::MaxStreamSize);

    // Writes the file into a device that allows seeking; false at the first refused write.
    static bool write(const Workbook &workbook, QIODevice *device,
                      qint64 maxStreamSize = CompoundFile::MaxStreamSize);
};
