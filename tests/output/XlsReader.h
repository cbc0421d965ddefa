// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a written .xls file back through python3-xlrd, an independent reader.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class XlsReader
{
public:
    // What read_xls.py reports about the first sheet: row and column counts, the cells of
    // the rows asked for (all when empty: "0,5,9" for some) and the column widths. An
    // empty object when the reader refuses the file.
    static QJsonObject read(const QString &fileName, const QString &rows = QString());
    // Every sheet: "name", "rows", "values" (a list of row lists), "kinds" (per column the
    // "type format" pairs found below the header row) and "widths".
    static QJsonArray readAll(const QString &fileName);
    // The cell's "type", "value" and "format" from such a report.
    static QJsonObject cell(const QJsonObject &report, int row, int column);
};
