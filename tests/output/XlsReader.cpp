// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a written .xls file back through python3-xlrd.
#include "XlsReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

namespace {

// Runs a Python script on a saved workbook and parses its standard output as JSON. read() and
// readAll() only assemble the arguments; runReader() waits up to four minutes and, on a timeout or
// a non-zero exit code, logs the script's error output and returns an empty object. cell() then
// picks from a report without running anything.
QJsonObject runReader(const QStringList &arguments)
{
    QProcess reader;
    // Debian's interpreter: the one on the path may lack Debian's Python packages.
    reader.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!reader.waitForFinished(240000) || reader.exitCode() != 0) {
        qWarning("%s", reader.readAllStandardError().constData());
        return QJsonObject();
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

} // namespace

QJsonObject XlsReader::read(const QString &fileName, const QString &rows)
{
    QStringList arguments{QStringLiteral(XLS_READER_SCRIPT), fileName};
    if (!rows.isEmpty())
        arguments.append(rows);
    return runReader(arguments);
}

QJsonArray XlsReader::readAll(const QString &fileName)
{
    return runReader({QStringLiteral(XLS_READER_SCRIPT), QStringLiteral("--all"), fileName})
        .value(QStringLiteral("sheets"))
        .toArray();
}

// Rows are keyed by their number as text, so row 5 is found under "5". A row or column that is not
// in the report gives an empty object.
QJsonObject XlsReader::cell(const QJsonObject &report, int row, int column)
{
    return report.value(QStringLiteral("cells"))
        .toObject()
        .value(QString::number(row))
        .toArray()
        .at(column)
        .toObject();
}
