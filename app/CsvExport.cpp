// SPDX-License-Identifier: GPL-3.0-or-later
// The record table written as the logger's CSV, which Import reads back cell for cell.
#include "CsvExport.h"

#include "DataModel.h"
#include "Reading.h"
#include "ReadingFormat.h"
#include "SafeFileWriter.h"
#include "SiUnit.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFileInfo>
#include <limits>

namespace {

// A row as the logger would have written the reading: what the table shows, with the value as
// a number in the base unit. Flags the table does not show are written as not set.
Reading readingOf(const QAbstractItemModel &table, int row)
{
    auto cell = [&](int column) { return table.index(row, column).data().toString(); };
    Reading reading;
    const QDateTime time =
        QDateTime::fromString(cell(DataModel::TimeColumn), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    reading.msecsSinceEpoch = time.toMSecsSinceEpoch();
    reading.utcOffsetSeconds = time.offsetFromUtc();
    reading.function = cell(DataModel::FunctionColumn);
    reading.range = cell(DataModel::RangeColumn);
    reading.valueText = cell(DataModel::ValueColumn);
    reading.unit = cell(DataModel::UnitColumn);
    reading.baseUnit = Reading::baseUnitOf(reading.unit);
    bool number = false;
    const double shown = reading.valueText.trimmed().toDouble(&number);
    double factor = 1.0;
    QString base;
    SiUnit::split(reading.unit, &factor, &base);
    reading.overload = !number;
    reading.value = number ? shown * factor : std::numeric_limits<double>::quiet_NaN();
    return reading;
}

} // namespace

namespace CsvExport {

bool isCsv(const QString &fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

bool write(const QAbstractItemModel &table, const QString &fileName)
{
    return SafeFileWriter::write(fileName, [&table](QIODevice &file) {
        QByteArray text = ReadingFormat::csvHeader();
        for (int row = 0; row < table.rowCount(); ++row) {
            ReadingFormat::appendCsv(&text, readingOf(table, row));
            // Written in pieces, so a long table never needs its whole text at once.
            if (text.size() >= (1 << 20)) {
                if (file.write(text) != text.size())
                    return false;
                text.clear();
            }
        }
        return file.write(text) == text.size();
    });
}

} // namespace CsvExport
