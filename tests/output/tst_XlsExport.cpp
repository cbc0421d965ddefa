// SPDX-License-Identifier: GPL-3.0-or-later
// The record table exported through the automation objects and read back by xlrd and freexl.
#include "AutomationObject.h"
#include "DataModel.h"
#include "DmmData.h"
#include "TableColumn.h"
#include "Workbook.h"
#include "WorkbookExport.h"
#include "Worksheet.h"
#include "XlsReader.h"
#include "XlsWriter.h"

#include <QDir>
#include <QJsonArray>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>
#include <freexl.h>

namespace {

using Object = QScopedPointer<AutomationObject>;

// Kept at namespace scope so that the address handed to each reading stays valid for the whole
// run.
const DmmMode voltage(0x0300, 4, QStringLiteral("DCV"));
const QDateTime firstReading(QDate(2026, 12, 17), QTime(9, 5, 7));
// Serves both as the Qt pattern for the expected texts and as the number format of the cells. Qt
// needs the capital MM for months, since mm means minutes there.
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The argument counts readings from 0, so reading 39 gives "0.039". With three decimals each
// reading gets a text of its own.
QString valueText(int row)
{
    return QString::number(row * 0.001, 'f', 3);
}

// Fills the model up to a total of rows; it does not add that many. A later call with a larger
// total appends only the difference, which is how fullSheet gets from 65,535 readings to 65,536.
void record(DataModel *model, int rows)
{
    for (int row = model->rowCount(); row < rows; ++row) {
        auto *data = new DmmData(&voltage);
        data->setDateTime(firstReading.addSecs(row));
        data->setFunction(QStringLiteral("DCV"));
        data->setRange(QStringLiteral("20V"));
        data->setValueText(valueText(row));
        data->setUnit(QStringLiteral("V"));
        model->append(data);
    }
}

// The window's export of the record table.
bool exportTable(const DataModel &model, const QList<TableColumn *> &columns,
                 const QString &fileName)
{
    QStringList titles;
    for (const TableColumn *column : columns)
        titles << column->title;
    // Results other than Saved count as failure here, so a test learns that an export failed but
    // not why.
    return WorkbookExport::write(model, titles, fileName) == WorkbookExport::Result::Saved;
}

// Writes values down column A, each cell in the given number format.
bool writeColumn(const QVariantList &values, const QString &format, const QString &fileName)
{
    AutomationObject excel;
    excel.setControl(QStringLiteral("Excel.Application"));
    excel.setProperty("DisplayAlerts", false);
    Object(excel.querySubObject("Workbooks"))->dynamicCall("Add");
    Object workbook(excel.querySubObject("ActiveWorkBook"));
    // The inner Object deletes the Sheets object at the end of this statement, so the sheet taken
    // from it has to remain usable on its own.
    Object sheet(Object(workbook->querySubObject("Sheets"))->querySubObject("Item(int)", 1));
    // Three values give "A1:A3". The list must not be empty, because "A1:A0" would not describe a
    // column of values.
    Object range(sheet->querySubObject("Range(const QString&)",
                                       QStringLiteral("A1:A%1").arg(values.size())));
    // The format goes in before the values, so that a date text already meets the cell's date
    // format when it arrives.
    range->dynamicCall("SetNumberFormat(const QString&)", format);
    QVariantList rows;
    // The range takes a list of rows, each a list of cells. The explicit QVariant keeps the
    // nesting: appending a bare QVariantList would add its elements to rows instead of adding one
    // row.
    for (const QVariant &value : values)
        rows.append(QVariant(QVariantList{value}));
    range->setProperty("Value", rows);
    return workbook
        ->dynamicCall("SaveAs(const QString &,int,QString,QString,bool,bool)", fileName, -4143,
                      QString(), QString(), false, false)
        .toBool();
}

// Reads a little-endian 32-bit field of the container's header; offset must leave four bytes
// within the first 512. A file that can't be opened gives 0, which the caller can't tell from a
// stored 0, so a check is only telling when it expects another value.
quint32 headerField(const QString &fileName, int offset)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return qFromLittleEndian<quint32>(file.read(512).constData() + offset);
}

} // namespace

// Each test builds a record table in memory, writes it to a fresh temporary directory and compares
// what an independent reader finds there with values computed from the same helpers. init() and
// cleanup() run around each test function and each of its data rows, so no files, columns or
// readings carry over from one to the next. Tests of single cell types and strings go through
// writeColumn() instead of the table, and streamLimit() calls the writer directly.
class tst_XlsExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void headerAndRows();
    void emptyTable();
    void translatedHeader();
    void secondReader();
    void fullSheet();
    void furtherSheets();
    void cellTypes_data();
    void cellTypes();
    void sharedStrings_data();
    void sharedStrings();
    void streamLimit_data();
    void streamLimit();

private:
    // Only usable after init() has made the directory. It just forms the name; no file is created.
    QString path(const char *name) const { return dir->filePath(QLatin1String(name)); }
    void setTitles(const QStringList &titles);

    // Replaced in init(), which also removes the previous directory with its files. cleanup()
    // leaves it alone, and the last one goes with the test object.
    QScopedPointer<QTemporaryDir> dir;
    // Owned by the fixture, while the model is built from the same pointers. The columns therefore
    // have to be deleted after the model, not before.
    QList<TableColumn *> columns;
    QScopedPointer<DataModel> model;
};

// The columns come first because the model's constructor takes them.
void tst_XlsExport::init()
{
    dir.reset(new QTemporaryDir);
    setTitles({"No.", "Date/Time", "Function", "Range", "Value", "Unit"});
    model.reset(new DataModel(columns));
}

void tst_XlsExport::cleanup()
{
    // The model goes before the columns it was built from.
    model.reset();
    qDeleteAll(columns);
    columns.clear();
}

// Deletes the previous columns, so a model built from them must be replaced afterwards, as init()
// and translatedHeader() do.
void tst_XlsExport::setTitles(const QStringList &titles)
{
    qDeleteAll(columns);
    columns.clear();
    for (const QString &title : titles) {
        auto *column = new TableColumn;
        column->title = title;
        columns.append(column);
    }
}

void tst_XlsExport::headerAndRows()
{
    record(model.data(), 3);
    QVERIFY(exportTable(*model, columns, path("three.xls")));
    const QJsonObject report = XlsReader::read(path("three.xls"));
    // Three readings and the header. From here on sheet row r holds reading r - 1, because row 0
    // is the header and readings count from 0.
    QCOMPARE(report.value("rows").toInt(), 4);
    QCOMPARE(report.value("columns").toInt(), 6);
    for (int column = 0; column < 6; ++column) {
        const QJsonObject title = XlsReader::cell(report, 0, column);
        QCOMPARE(title.value("type").toString(), QStringLiteral("text"));
        QCOMPARE(title.value("value").toString(), columns.at(column)->title);
        QCOMPARE(title.value("format").toString(), QStringLiteral("General"));
    }
    for (int row = 1; row <= 3; ++row) {
        const QJsonObject number = XlsReader::cell(report, row, 0);
        QCOMPARE(number.value("type").toString(), QStringLiteral("number"));
        QCOMPARE(number.value("value").toDouble(), double(row));
        // A date-time handed over as text becomes a date in a cell formatted for dates,
        // shown as the same text.
        const QJsonObject dateTime = XlsReader::cell(report, row, 1);
        QCOMPARE(dateTime.value("type").toString(), QStringLiteral("date"));
        QCOMPARE(dateTime.value("dateTime").toString(),
                 firstReading.addSecs(row - 1).toString(DateTimeFormat));
        QCOMPARE(dateTime.value("format").toString(), DateTimeFormat);
        QVERIFY(dateTime.value("dateFormat").toBool());
        // The list starts at sheet column 2, hence the column - 2 below. The value is expected as
        // text too: "0.001" in a cell of format "@" must not turn into a number.
        const QStringList texts{"DCV", "20V", valueText(row - 1), "V"};
        for (int column = 2; column < 6; ++column) {
            const QJsonObject text = XlsReader::cell(report, row, column);
            QCOMPARE(text.value("type").toString(), QStringLiteral("text"));
            QCOMPARE(text.value("value").toString(), texts.at(column - 2));
            QCOMPARE(text.value("format").toString(), QStringLiteral("@"));
        }
    }
    // Fitted widths follow the longest text of each column.
    const QJsonObject widths = report.value("widths").toObject();
    QCOMPARE(widths.size(), 6);
    // Column 1 is set by its 19-character date-time, column 2 by its title "Function" (8), which
    // is longer than "DCV", and column 5 by "Unit" (4).
    QVERIFY(widths.value("1").toInt() > widths.value("2").toInt());
    QVERIFY(widths.value("2").toInt() > widths.value("5").toInt());
    // Widths are in 1/256 of a character, and "2026-12-17 09:05:07" has 19 characters.
    QVERIFY(widths.value("1").toInt() >= 19 * 256);
}

// init() leaves the model without readings, so only the header row may appear.
void tst_XlsExport::emptyTable()
{
    QVERIFY(exportTable(*model, columns, path("empty.xls")));
    const QJsonObject report = XlsReader::read(path("empty.xls"));
    QCOMPARE(report.value("rows").toInt(), 1);
    QCOMPARE(report.value("columns").toInt(), 6);
    // The ranges B2:B1 and C2:F1 cover no cell: the header keeps its general format.
    QCOMPARE(XlsReader::cell(report, 0, 1).value("format").toString(), QStringLiteral("General"));
    QCOMPARE(XlsReader::cell(report, 0, 5).value("value").toString(), QStringLiteral("Unit"));
}

void tst_XlsExport::translatedHeader()
{
    const QStringList titles{"序号", "日期/时间", "功能", "量程", "数值", "单位"};
    setTitles(titles);
    // setTitles() has deleted the columns of the model made in init(), so a new one is needed
    // before any reading is recorded.
    model.reset(new DataModel(columns));
    record(model.data(), 1);
    QVERIFY(exportTable(*model, columns, path("translated.xls")));
    const QJsonObject report = XlsReader::read(path("translated.xls"));
    for (int column = 0; column < titles.size(); ++column)
        QCOMPARE(XlsReader::cell(report, 0, column).value("value").toString(), titles.at(column));
    // Two ideographs are as wide as "DCV" and a bit.
    const QJsonObject widths = report.value("widths").toObject();
    // If an ideograph counted as one character, "DCV" with three would be the longest text in this
    // column. Counted as two, the title takes four.
    QVERIFY(widths.value("2").toInt() > 4 * 256);
}

// Reads the export with freexl, which shares no code with the xlrd report, so a mistake that one
// reader tolerates can still show up in the other.
void tst_XlsExport::secondReader()
{
    record(model.data(), 40);
    QVERIFY(exportTable(*model, columns, path("freexl.xls")));
    const void *handle = nullptr;
    QCOMPARE(freexl_open(path("freexl.xls").toLocal8Bit().constData(), &handle), FREEXL_OK);
    QCOMPARE(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    unsigned int rows = 0;
    unsigned short columnCount = 0;
    QCOMPARE(freexl_worksheet_dimensions(handle, &rows, &columnCount), FREEXL_OK);
    QCOMPARE(rows, 41u);
    QCOMPARE(columnCount, static_cast<unsigned short>(6));
    FreeXL_CellValue cell;
    QCOMPARE(freexl_get_cell_value(handle, 0, 1, &cell), FREEXL_OK);
    QCOMPARE(int(cell.type), FREEXL_CELL_SST_TEXT);
    QCOMPARE(QString::fromUtf8(cell.value.text_value), QStringLiteral("Date/Time"));
    // Row 40 holds reading 39, taken 39 seconds after the first, at 09:05:46.
    QCOMPARE(freexl_get_cell_value(handle, 40, 1, &cell), FREEXL_OK);
    QCOMPARE(int(cell.type), FREEXL_CELL_DATETIME);
    QCOMPARE(QString::fromUtf8(cell.value.text_value),
             firstReading.addSecs(39).toString(DateTimeFormat));
    QCOMPARE(freexl_get_cell_value(handle, 40, 0, &cell), FREEXL_OK);
    // freexl has separate types for whole and floating-point numbers, a difference that the checks
    // on the xlrd report don't make because they read doubles.
    QCOMPARE(int(cell.type), FREEXL_CELL_INT);
    QCOMPARE(cell.value.int_value, 40);
    QCOMPARE(freexl_get_cell_value(handle, 40, 4, &cell), FREEXL_OK);
    QCOMPARE(QString::fromUtf8(cell.value.text_value), valueText(39));
    freexl_close(handle);
}

void tst_XlsExport::fullSheet()
{
    // The header and 65,535 readings fill every row the file format has.
    record(model.data(), 65535);
    const QString fileName = path("full.xls");
    QVERIFY(exportTable(*model, columns, fileName));
    // Names the 0-based rows whose cells are wanted, among them the two looked up below. The row
    // count in the report still covers the whole sheet.
    const QJsonObject report = XlsReader::read(fileName, QStringLiteral("1,32768,65535"));
    QCOMPARE(report.value("rows").toInt(), 65536);
    QCOMPARE(XlsReader::cell(report, 65535, 0).value("value").toDouble(), 65535.0);
    QCOMPARE(XlsReader::cell(report, 65535, 1).value("dateTime").toString(),
             firstReading.addSecs(65534).toString(DateTimeFormat));
    // Row 32768 holds reading 32767, so the text is "32.767".
    QCOMPARE(XlsReader::cell(report, 32768, 4).value("value").toString(), valueText(32767));
    // Over 109 FAT sectors: the container needs a DIFAT sector.
    QVERIFY(QFileInfo(fileName).size() > 7 * 1000 * 1000);
    // The 109 FAT sectors listed in the header map 109 * 128 * 512 = 7,143,424 bytes. One DIFAT
    // sector adds 127 more, enough for about 15.4 MB, so the expected count is 1 and not 2.
    QCOMPARE(headerField(fileName, 0x48), 1u);

    // One more reading starts a second sheet.
    record(model.data(), 65536);
    QVERIFY(exportTable(*model, columns, path("over.xls")));
    const QJsonArray sheets = XlsReader::readAll(path("over.xls"));
    QCOMPARE(sheets.size(), 2);
    // The header is repeated on the second sheet, so a single reading there makes two rows.
    QCOMPARE(sheets.at(1).toObject().value("rows").toInt(), 2);
}

void tst_XlsExport::furtherSheets()
{
#if defined(__SANITIZE_ADDRESS__)
    // Several times slower there: two full sheets and 8,930 rows on the third.
    constexpr int Rows = 140000;
#else
    // 200,000 readings: three full sheets and 3,395 rows on the fourth.
    constexpr int Rows = 200000;
#endif
    // Division rounding up: (200,000 + 65,534) / 65,535 gives 4, and exactly 65,535 readings would
    // give 1. One row of each sheet is taken by the header.
    constexpr int SheetCount = (Rows + 65534) / 65535;
    constexpr int PerSheet = 65535;
    record(model.data(), Rows);
    const QString fileName = path("long.xls");
    QVERIFY(exportTable(*model, columns, fileName));

    const QJsonArray sheets = XlsReader::readAll(fileName);
    QCOMPARE(sheets.size(), SheetCount);
    // Lists, for each column, the kinds of cell that occur in it. The header's text cells are not
    // expected among them, so a single entry means that all readings of the column share one type
    // and format.
    const QJsonObject kinds = sheets.at(0).toObject().value("kinds").toObject();
    QCOMPARE(kinds.value("0").toArray(), QJsonArray{"number General"});
    QCOMPARE(kinds.value("1").toArray(), QJsonArray{"date " + DateTimeFormat});
    for (const QString column : {"2", "3", "4", "5"})
        QCOMPARE(kinds.value(column).toArray(), QJsonArray{"text @"});
    // Counts readings across the sheets and is not reset between them, so a reading lost or
    // doubled at a sheet's end shifts everything after it.
    int row = 0;
    for (int index = 0; index < sheets.size(); ++index) {
        const QJsonObject sheet = sheets.at(index).toObject();
        QCOMPARE(sheet.value("name").toString(), QStringLiteral("Sheet%1").arg(index + 1));
        QCOMPARE(sheet.value("kinds").toObject(), kinds);
        const QJsonArray values = sheet.value("values").toArray();
        // On the fourth of four sheets row is 196,605, which leaves 3,395 readings and 3,396 rows
        // with the header.
        QCOMPARE(values.size(), 1 + qMin(PerSheet, Rows - row));
        QCOMPARE(values.at(0).toArray(), QJsonArray::fromStringList({"No.", "Date/Time", "Function",
                                                                     "Range", "Value", "Unit"}));
        for (int line = 1; line < values.size(); ++line, ++row) {
            const QJsonArray cells = values.at(line).toArray();
            // The number column runs on from sheet to sheet: the second sheet starts with 65,536.
            // Adding 1.0 makes it a double, the way numbers are held in JSON.
            const QJsonArray expected{
                row + 1.0,      firstReading.addSecs(row).toString(DateTimeFormat),
                "DCV",          "20V",
                valueText(row), "V"};
            // Compared as whole rows, so that a failure can name the sheet and row; QCOMPARE would
            // not tell the position within up to 200,000 readings.
            if (cells != expected)
                QFAIL(qPrintable(QStringLiteral("sheet %1, row %2").arg(index + 1).arg(line)));
        }
    }
    // The loop above checks only the rows it finds. This makes sure that together they were all
    // the readings.
    QCOMPARE(row, Rows);

    // The second reader finds the same sheets, rows and cells.
    const void *handle = nullptr;
    QCOMPARE(freexl_open(fileName.toLocal8Bit().constData(), &handle), FREEXL_OK);
    unsigned int sheetCount = 0;
    QCOMPARE(freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount), FREEXL_OK);
    QCOMPARE(int(sheetCount), SheetCount);
    row = 0;
    for (unsigned short index = 0; index < sheetCount; ++index) {
        // The dimensions and cell values below are those of the active worksheet, so each sheet
        // has to be selected first.
        QCOMPARE(freexl_select_active_worksheet(handle, index), FREEXL_OK);
        const char *name = nullptr;
        QCOMPARE(freexl_get_worksheet_name(handle, index, &name), FREEXL_OK);
        QCOMPARE(QString::fromUtf8(name), QStringLiteral("Sheet%1").arg(index + 1));
        unsigned int rows = 0;
        unsigned short columnCount = 0;
        QCOMPARE(freexl_worksheet_dimensions(handle, &rows, &columnCount), FREEXL_OK);
        QCOMPARE(int(rows), 1 + qMin(PerSheet, Rows - row));
        QCOMPARE(columnCount, static_cast<unsigned short>(6));
        for (unsigned int line = 1; line < rows; ++line, ++row) {
            FreeXL_CellValue number;
            FreeXL_CellValue dateTime;
            FreeXL_CellValue value;
            // The && stops at the first cell that can't be read. The test of read then has to come
            // first in the condition below, since the three cells are only filled in when it is
            // true.
            const bool read = freexl_get_cell_value(handle, line, 0, &number) == FREEXL_OK &&
                              freexl_get_cell_value(handle, line, 1, &dateTime) == FREEXL_OK &&
                              freexl_get_cell_value(handle, line, 4, &value) == FREEXL_OK;
            if (!read || number.type != FREEXL_CELL_INT || number.value.int_value != row + 1 ||
                QString::fromUtf8(dateTime.value.text_value) !=
                    firstReading.addSecs(row).toString(DateTimeFormat) ||
                QString::fromUtf8(value.value.text_value) != valueText(row))
                QFAIL(qPrintable(
                    QStringLiteral("freexl: sheet %1, row %2").arg(index + 1).arg(line)));
        }
    }
    freexl_close(handle);
    QCOMPARE(row, Rows);
}

// Each row gives a value and the format its cell is set to, then the type, value and format
// expected back. The type of the QVariant in "read" matters: a double makes cellTypes() compare
// numbers, anything else texts.
void tst_XlsExport::cellTypes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("read");
    QTest::addColumn<QString>("readFormat");

    const QString general = QStringLiteral("General");
    QTest::newRow("small integer")
        << QVariant(7) << general << "number" << QVariant(7.0) << general;
    QTest::newRow("negative integer")
        << QVariant(-123456) << general << "number" << QVariant(-123456.0) << general;
    // A signed 30-bit integer ends at 536,870,911, so this one needs a wider form in the file.
    QTest::newRow("integer beyond 30 bits")
        << QVariant(1000000000) << general << "number" << QVariant(1e9) << general;
    QTest::newRow("fraction") << QVariant(2.5) << general << "number" << QVariant(2.5) << general;
    // As a number this would come back as 12.5; the text keeps its last zero.
    QTest::newRow("number text in text format") << QVariant(QStringLiteral("12.50")) << "@"
                                                << "text" << QVariant("12.50") << "@";
    // 2026-12-17 is day 46,373; 09:05:07 is 32,707 of the day's 86,400 seconds.
    QTest::newRow("date-time text in date-time format")
        << QVariant(QStringLiteral("2026-12-17 09:05:07")) << DateTimeFormat << "date"
        << QVariant(46373 + 32707 / 86400.0) << DateTimeFormat;
    // Slashes and single digits are accepted too. 3 February lies 317 days before 17 December, and
    // 46,373 - 317 is 46,056.
    QTest::newRow("date text in date-time format")
        << QVariant(QStringLiteral("2026/2/3")) << DateTimeFormat << "date" << QVariant(46056.0)
        << DateTimeFormat;
    QTest::newRow("time without seconds")
        << QVariant(QStringLiteral("2026-12-17 9:05")) << DateTimeFormat << "date"
        << QVariant(46373 + 32700 / 86400.0) << DateTimeFormat;
    QTest::newRow("date text in date format")
        << QVariant(QStringLiteral("2026-12-17")) << "yyyy-mm-dd"
        << "date" << QVariant(46373.0) << "yyyy-mm-dd";
    // What is no date stays the text it was.
    QTest::newRow("impossible day")
        << QVariant(QStringLiteral("2026-02-30 09:05:07")) << DateTimeFormat << "text"
        << QVariant("2026-02-30 09:05:07") << DateTimeFormat;
    QTest::newRow("impossible hour")
        << QVariant(QStringLiteral("2026-12-17 24:00:00")) << DateTimeFormat << "text"
        << QVariant("2026-12-17 24:00:00") << DateTimeFormat;
    // Day 1 of the file's calendar is 1900-01-01, so there is no positive day number for this
    // date.
    QTest::newRow("before 1900") << QVariant(QStringLiteral("1899-12-31 00:00:00"))
                                 << DateTimeFormat << "text" << QVariant("1899-12-31 00:00:00")
                                 << DateTimeFormat;
    QTest::newRow("trailing text")
        << QVariant(QStringLiteral("2026-12-17 09:05:07 UTC")) << DateTimeFormat << "text"
        << QVariant("2026-12-17 09:05:07 UTC") << DateTimeFormat;
    QTest::newRow("overload text") << QVariant(QStringLiteral("OL")) << DateTimeFormat << "text"
                                   << QVariant("OL") << DateTimeFormat;
    // The same text as in the first date-time row: the cell's format alone decides whether it
    // becomes a date.
    QTest::newRow("date-time text in text format")
        << QVariant(QStringLiteral("2026-12-17 09:05:07")) << "@"
        << "text" << QVariant("2026-12-17 09:05:07") << "@";
    // A real date-time needs no date format beforehand. In a general cell it brings its own, and
    // noon is half a day: 36526.5.
    QTest::newRow("date-time value")
        << QVariant(QDateTime(QDate(2000, 1, 1), QTime(12, 0))) << general << "date"
        << QVariant(36526.5) << "yyyy-mm-dd hh:mm:ss";
    QTest::newRow("boolean") << QVariant(true) << general << "boolean" << QVariant(1.0) << general;
    // No number stands for NaN in the file: it becomes the #NUM! error.
    QTest::newRow("not a number") << QVariant(std::nan("")) << general << "error" << QVariant(36.0)
                                  << general;
    QTest::newRow("text over 32,767 characters")
        << QVariant(QString(40000, QLatin1Char('x'))) << general << "text"
        << QVariant(QString(32767, QLatin1Char('x'))) << general;
    // The emoji takes two UTF-16 units, at positions 32,767 and 32,768. A cut after 32,767 units
    // would keep half of it, so the whole pair is dropped and 32,766 characters remain.
    QTest::newRow("surrogate pair at the cut")
        << QVariant(QString(32766, QLatin1Char('x')) + QString::fromUtf8("😀y")) << general << "text"
        << QVariant(QString(32766, QLatin1Char('x'))) << general;
}

void tst_XlsExport::cellTypes()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, type);
    QFETCH(QVariant, read);
    QFETCH(QString, readFormat);
    QVERIFY(writeColumn({value}, format, path("cell.xls")));
    const QJsonObject cell = XlsReader::cell(XlsReader::read(path("cell.xls")), 0, 0);
    QCOMPARE(cell.value("type").toString(), type);
    if (read.type() == QVariant::Double)
        QCOMPARE(cell.value("value").toDouble(), read.toDouble());
    else
        QCOMPARE(cell.value("value").toString(), read.toString());
    QCOMPARE(cell.value("format").toString(), readFormat);
}

// The texts within a row must differ from each other, because sharedStrings() expects as many
// stored strings as there are texts.
void tst_XlsExport::sharedStrings_data()
{
    QTest::addColumn<QStringList>("texts");

    QStringList latin;
    QStringList chinese;
    QStringList mixed;
    for (int i = 0; i < 3000; ++i) {
        latin.append(QStringLiteral("Wert %1 äöü").arg(i));
        chinese.append(QStringLiteral("数值 %1").arg(i));
        // Even places get Chinese, odd ones Latin text, so the character width changes from each
        // string to the next.
        mixed.append(i % 2 ? latin.last() : chinese.last());
    }
    QStringList longTexts;
    QStringList pairs;
    for (int i = 0; i < 4; ++i) {
        // Far longer than a BIFF8 record, which holds at most 8,224 bytes, so each text has to be
        // continued over several. Adding i keeps the lengths, and so the texts, distinct.
        longTexts.append(QString(20000 + i, QChar(0xE9)));
        longTexts.append(QString(9000 + i, QChar(0x6570)));
        // Shifted by 0 to 3 characters, some pair meets every record boundary.
        pairs.append(QString(i, QLatin1Char('a')) + QString::fromUtf8("😀").repeated(7000));
    }
    QTest::newRow("8-bit") << latin;
    QTest::newRow("UTF-16") << chinese;
    QTest::newRow("mixed") << mixed;
    QTest::newRow("long, both widths") << longTexts;
    QTest::newRow("surrogate pairs") << pairs;
}

void tst_XlsExport::sharedStrings()
{
    QFETCH(QStringList, texts);
    QVariantList values;
    for (const QString &text : texts)
        values.append(text);
    // Each text twice: a repeated text is stored once.
    QVERIFY(writeColumn(values + values, QStringLiteral("General"), path("strings.xls")));
    const QJsonObject report = XlsReader::read(path("strings.xls"));
    QCOMPARE(report.value("strings").toInt(), texts.size());
    QCOMPARE(report.value("rows").toInt(), 2 * texts.size());
    for (int row = 0; row < 2 * texts.size(); ++row) {
        const QJsonObject cell = XlsReader::cell(report, row, 0);
        // The second half repeats the first: with 3,000 texts, row 3005 must show text 5 again.
        QCOMPARE(cell.value("value").toString(), texts.at(row % texts.size()));
    }
}

void tst_XlsExport::streamLimit_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("saved");

    // 2,000 rows of six cells: at least 144,000 bytes of cell records, about 250,000 in all.
    QTest::newRow("far too small: refused before writing") << qint64(100000) << false;
    // Lies between the 144,000 bytes of cell records and the full size, so the cells alone don't
    // give the excess away and it shows only as the stream grows.
    QTest::newRow("too small: refused while writing") << qint64(200000) << false;
    QTest::newRow("large enough") << qint64(1000000) << true;
}

void tst_XlsExport::streamLimit()
{
    // The container's 2 GiB stands in small: a workbook beyond it is refused, and the file it
    // would have replaced stays as it was, with nothing left beside it.
    QFETCH(qint64, limit);
    QFETCH(bool, saved);
    record(model.data(), 2000);
    Workbook workbook;
    const QSharedPointer<Worksheet> sheet = workbook.sheet(0);
    // There is no header here: the readings start in row 1, and column 2 holds their date-times.
    sheet->setNumberFormat(CellRange(1, 2, 2000, 2), DateTimeFormat);
    QVariantList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QVariantList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data();
        // Wrapped in a QVariant to stay one row; streaming the bare list would append its six
        // cells separately.
        rows << QVariant(cells);
    }
    sheet->setValues(CellRange(1, 1, 2000, 6), rows);

    const QString fileName = path("limited.xls");
    QFile old(fileName);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    QCOMPARE(XlsWriter::save(workbook, fileName, limit), saved);
    // Hidden files are listed as well, since a leftover temporary with a leading dot would
    // otherwise go unnoticed.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"limited.xls"});
    if (!saved) {
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        // After a refusal the file still holds the three old bytes, which no reader could open as
        // a workbook.
        return;
    }
    // Without a header the last of the 2,000 readings is in 0-based row 1999.
    const QJsonObject report = XlsReader::read(fileName, QStringLiteral("1999"));
    QCOMPARE(report.value("rows").toInt(), 2000);
    QCOMPARE(XlsReader::cell(report, 1999, 1).value("type").toString(), QStringLiteral("date"));
}

QTEST_GUILESS_MAIN(tst_XlsExport)
#include "tst_XlsExport.moc"
