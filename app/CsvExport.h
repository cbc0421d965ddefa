// SPDX-License-Identifier: GPL-3.0-or-later
// The record table written as the logger's CSV, which Import reads back cell for cell.
#pragma once

#include <QString>

class QAbstractItemModel;

namespace CsvExport {

// Whether a chosen export name asks for CSV rather than a workbook.
bool isCsv(const QString &fileName);
// Every row of a model with the record table's columns, whole or not at all; false when the
// file could not be written.
bool write(const QAbstractItemModel &table, const QString &fileName);

} // namespace CsvExport
