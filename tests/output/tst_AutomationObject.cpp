// SPDX-License-Identifier: GPL-3.0-or-later
// The automation objects: control, queries and their arguments, values, saving rules.
#include "AutomationObject.h"
#include "CellRange.h"

#include <QFile>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtTest>

using Object = QScopedPointer<AutomationObject>;

// Drives AutomationObject the way a client of Excel automation would, naming members and
// signatures in strings. init() walks from the application to its workbook and first sheet, and
// the tests go on from there to ranges and cells with querySubObject(), then read or write through
// properties and dynamicCall(). A refusal shows as a null object, an invalid value or a false
// result. The saving tests also look into a temporary folder, because a refused save must leave it
// as it was.
class tst_AutomationObject : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void control();
    void addresses_data();
    void addresses();
    void refusedQueries_data();
    void refusedQueries();
    void valueBlock();
    void emptyRangeLeavesCellsAlone();
    void refusedSaves_data();
    void refusedSaves();
    void displayAlertsProtectsExistingFile();
    void failedSaveLeavesNoFile();
    void closeAndQuit();
    void objectsOutliveTheirParents();
    void addSheet_data();
    void addSheet();

private:
    // Lends the pointer; worksheet goes on owning the object.
    AutomationObject *sheet();

    QScopedPointer<AutomationObject> excel;
    Object workbook;
    Object worksheet;
    QScopedPointer<QTemporaryDir> dir;
};

void tst_AutomationObject::init()
{
    // There is no cleanup(): each reset() drops what the previous test left, and the replaced
    // QTemporaryDir deletes its folder.
    dir.reset(new QTemporaryDir);
    excel.reset(new AutomationObject);
    QVERIFY(excel->setControl(QStringLiteral("Excel.Application")));
    excel->setProperty("DisplayAlerts", false);
    // Without this call ActiveWorkBook has nothing to return, as control() shows.
    Object(excel->querySubObject("Workbooks"))->dynamicCall("Add");
    workbook.reset(excel->querySubObject("ActiveWorkBook"));
    QVERIFY(workbook);
    Object sheets(workbook->querySubObject("Sheets"));
    // Sheets are counted from 1.
    worksheet.reset(sheets->querySubObject("Item(int)", 1));
    QVERIFY(worksheet);
}

AutomationObject *tst_AutomationObject::sheet()
{
    return worksheet.data();
}

void tst_AutomationObject::control()
{
    AutomationObject other;
    // An object whose control was refused stays inert: queries give null and calls give an invalid
    // value.
    QVERIFY(!other.setControl(QStringLiteral("Word.Application")));
    QVERIFY(!other.querySubObject("Workbooks"));
    QVERIFY(!other.dynamicCall("Quit(void)").isValid());
    // The application's name is matched without regard to case.
    QVERIFY(other.setControl(QStringLiteral("excel.application")));
    // A fresh application has no workbook yet.
    QVERIFY(!other.querySubObject("ActiveWorkBook"));
    QVERIFY(other.property("DisplayAlerts").toBool());
}

void tst_AutomationObject::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QRect>("cells"); // x column, y row

    // Columns A to F are 1 to 6 and rows 2 to 7 are six rows, hence x 1, y 2 and a size of 6 by 6.
    QTest::newRow("block") << "A2:F7" << true << false << QRect(1, 2, 6, 6);
    QTest::newRow("one cell, absolute, lower case") << "$b$3" << true << false << QRect(2, 3, 1, 1);
    // The far corner is still valid: IV is 9 * 26 + 22 = 256. The rows below step just past it,
    // with row 65537 and with IW, column 257.
    QTest::newRow("last cell of the sheet")
        << "IV65536" << true << false << QRect(256, 65536, 1, 1);
    // Reversed rows make a valid range without cells, not an error; emptyRangeLeavesCellsAlone()
    // relies on this.
    QTest::newRow("end row before start row") << "B2:B1" << true << true << QRect();
    QTest::newRow("row beyond the sheet") << "A2:F65537" << false << false << QRect();
    QTest::newRow("column beyond the sheet") << "A1:IW1" << false << false << QRect();
    QTest::newRow("row 0") << "A0" << false << false << QRect();
    QTest::newRow("three corners") << "A1:B2:C3" << false << false << QRect();
    // The character "[" follows Z in ASCII, so plain arithmetic on letters would take it for a
    // 27th one.
    QTest::newRow("column past Z from 64 + 27") << "A2:[3" << false << false << QRect();
    QTest::newRow("empty") << "" << false << false << QRect();
}

void tst_AutomationObject::addresses()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QFETCH(bool, empty);
    QFETCH(QRect, cells);
    const CellRange range = CellRange::fromAddress(address);
    QCOMPARE(range.isValid(), valid);
    Object object(sheet()->querySubObject("Range(const QString&)", address));
    // The query has to agree with the parser: an empty range still yields an object, and only an
    // invalid address gives null.
    QCOMPARE(!object.isNull(), valid);
    if (!valid)
        return;
    QCOMPARE(range.isEmpty(), empty);
    if (!empty) {
        // A QRect made from two points includes both corners, so (1, 2) and (6, 7) equal a
        // rectangle of 6 by 6 at (1, 2).
        QCOMPARE(QRect(QPoint(range.firstColumn, range.firstRow),
                       QPoint(range.lastColumn, range.lastRow)),
                 cells);
    }
}

void tst_AutomationObject::refusedQueries_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariantList>("arguments");

    QTest::newRow("unknown member") << QByteArray("Charts") << QVariantList();
    // Rows run from 1 to 65536 and columns from 1 to 256; the first three cell queries each miss
    // by one. The others have the wrong number or type of arguments.
    QTest::newRow("cell row 0") << QByteArray("Cells(int,int)") << QVariantList{0, 1};
    QTest::newRow("cell row 65537") << QByteArray("Cells(int,int)") << QVariantList{65537, 1};
    QTest::newRow("cell column 257") << QByteArray("Cells(int,int)") << QVariantList{1, 257};
    QTest::newRow("cell, one argument") << QByteArray("Cells(int,int)") << QVariantList{1};
    QTest::newRow("cell, text argument")
        << QByteArray("Cells(int,int)") << QVariantList{QStringLiteral("x"), 1};
    QTest::newRow("range, number argument")
        << QByteArray("Range(const QString&)") << QVariantList{7};
}

void tst_AutomationObject::refusedQueries()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariantList, arguments);
    // The scoped pointer frees the object should a query succeed against expectation.
    QVERIFY(!Object(sheet()->querySubObject(name.constData(), arguments)));
}

void tst_AutomationObject::valueBlock()
{
    Object range(sheet()->querySubObject("Range(const QString&)", QStringLiteral("A2:C3")));
    // The second row is short: its last cell stays empty.
    const QVariantList block{QVariant(QVariantList{1, QStringLiteral("two"), 3.5}),
                             QVariant(QVariantList{4, QStringLiteral("five")})};
    QVERIFY(range->setProperty("Value", block));
    // The row comes first: row 2, column 2 is B2, the middle of the block's first row.
    Object cell(sheet()->querySubObject("Cells(int,int)", 2, 2));
    QCOMPARE(cell->dynamicCall("Value"), QVariant(QStringLiteral("two")));
    const QVariantList read = range->property("Value").toList();
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(0).toList(), block.at(0).toList());
    // The cell that was not supplied reads back as an invalid QVariant, which keeps each row at
    // the width of the range.
    QCOMPARE(read.at(1).toList(), (QVariantList{4, QStringLiteral("five"), QVariant()}));

    // A scalar fills the whole range.
    range->dynamicCall("Value", 0);
    QCOMPARE(range->property("Value").toList().at(1).toList(), (QVariantList{0, 0, 0}));

    Object corner(sheet()->querySubObject("Range(const QString&)", QStringLiteral("A2")));
    // An invalid QVariant empties A2. The used range must stay two rows by three columns all the
    // same, as B2 and C2 hold on to row 2 and A3 to column A.
    corner->dynamicCall("Value", QVariant());
    Object usedAfter(sheet()->querySubObject("UsedRange"));
    QCOMPARE(usedAfter->property("Value").toList().size(), 2);
    QCOMPARE(usedAfter->property("Value").toList().at(0).toList().size(), 3);
}

void tst_AutomationObject::emptyRangeLeavesCellsAlone()
{
    // An empty table's data range ends above where it starts: the header must survive.
    Object header(sheet()->querySubObject("Cells(int,int)", 1, 1));
    header->dynamicCall("Value", QStringLiteral("No."));
    // The range runs from row 2 back to row 1. Were the corners swapped into order, writing to it
    // would hit the header in A1.
    Object data(sheet()->querySubObject("Range(const QString&)", QStringLiteral("A2:F1")));
    QVERIFY(data);
    data->setProperty("Value", QVariantList());
    data->dynamicCall("SetNumberFormat(const QString&)", QStringLiteral("@"));
    QCOMPARE(header->dynamicCall("Value"), QVariant(QStringLiteral("No.")));
}

void tst_AutomationObject::refusedSaves_data()
{
    // The arguments go by position: file name, file format, password, write password, read-only
    // recommended, backup. Trailing ones may be left out, as the shorter rows do.
    QTest::addColumn<QVariantList>("arguments");

    const QString name = QStringLiteral("refused.xls");
    QTest::newRow("no file name") << QVariantList{QString(), -4143};
    QTest::newRow("other file format") << QVariantList{name, 51};
    QTest::newRow("password") << QVariantList{name, -4143, QStringLiteral("secret")};
    QTest::newRow("write password") << QVariantList{name, -4143, QString(), QStringLiteral("w")};
    QTest::newRow("read-only recommended")
        << QVariantList{name, -4143, QString(), QString(), true, false};
    QTest::newRow("backup") << QVariantList{name, -4143, QString(), QString(), false, true};
}

void tst_AutomationObject::refusedSaves()
{
    QFETCH(QVariantList, arguments);
    // The empty name must stay empty; joined to the folder it would no longer test a missing name.
    if (!arguments.at(0).toString().isEmpty())
        arguments[0] = dir->filePath(arguments.at(0).toString());
    const QVariant result =
        workbook->dynamicCall("SaveAs(const QString &,int,QString,QString,bool,bool)", arguments);
    QCOMPARE(result, QVariant(false));
    // Returning false is not enough: the attempt must not leave a file in the folder either.
    QVERIFY(QDir(dir->path()).isEmpty());
}

void tst_AutomationObject::displayAlertsProtectsExistingFile()
{
    const QString fileName = dir->filePath(QStringLiteral("existing.xls"));
    QFile existing(fileName);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    const char *saveAs = "SaveAs(const QString &,int,QString,QString,bool,bool)";
    const QVariantList arguments{fileName, -4143, QString(), QString(), false, false};

    // Nobody could be asked whether to replace it.
    excel->setProperty("DisplayAlerts", true);
    // With alerts on, the existing file wins: the save reports false and the old content is still
    // there byte for byte.
    QCOMPARE(workbook->dynamicCall(saveAs, arguments), QVariant(false));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("keep"));
    existing.close();

    excel->setProperty("DisplayAlerts", false);
    QCOMPARE(workbook->dynamicCall(saveAs, arguments), QVariant(true));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    // Only the leading bytes are compared, enough to show that a workbook has replaced "keep".
    QVERIFY(existing.readAll().startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
}

void tst_AutomationObject::failedSaveLeavesNoFile()
{
    // A plain file where a directory should be: nothing can be created below it.
    const QString blocker = dir->filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Three ways to fail: a folder that does not exist, a path that leads through a plain file,
    // and a name that is itself a folder.
    for (const QString &fileName : {dir->filePath(QStringLiteral("missing/data.xls")),
                                    blocker + QStringLiteral("/data.xls"), dir->path()}) {
        const QVariant result =
            workbook->dynamicCall("SaveAs(const QString &,int,QString,QString,bool,bool)", fileName,
                                  -4143, QString(), QString(), false, false);
        QCOMPARE(result, QVariant(false));
    }
    QCOMPARE(QDir(dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("blocker")});
}

void tst_AutomationObject::closeAndQuit()
{
    QVERIFY(workbook->dynamicCall("Close(Boolean)", false).toBool());
    // Closing the workbook leaves the application usable: the next Add provides an active workbook
    // again, until Quit takes that one away too.
    QVERIFY(!excel->querySubObject("ActiveWorkBook"));
    Object(excel->querySubObject("Workbooks"))->dynamicCall("Add");
    QVERIFY(Object(excel->querySubObject("ActiveWorkBook")));
    excel->dynamicCall("Quit(void)");
    QVERIFY(!excel->querySubObject("ActiveWorkBook"));
}

void tst_AutomationObject::objectsOutliveTheirParents()
{
    // The window may release the objects in any order; a cell outlives everything else.
    Object cell(sheet()->querySubObject("Cells(int,int)", 1, 1));
    excel.reset();
    workbook.reset();
    worksheet.reset();
    // Writing and reading back after the others are gone shows that the cell still reaches its
    // sheet's data.
    cell->dynamicCall("Value", 42);
    QCOMPARE(cell->dynamicCall("Value"), QVariant(42));
}

void tst_AutomationObject::addSheet_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("order");

    // Each case starts from Sheet1 followed by Sheet2, and only the third sheet's place varies.
    // Names follow the order of creation, so the last one added is Sheet3 wherever it goes.
    QTest::newRow("neither: before the first") << "" << QStringList{"Sheet3", "Sheet1", "Sheet2"};
    QTest::newRow("after the second") << "after" << QStringList{"Sheet1", "Sheet2", "Sheet3"};
    QTest::newRow("before the second") << "before" << QStringList{"Sheet1", "Sheet3", "Sheet2"};
}

void tst_AutomationObject::addSheet()
{
    QFETCH(QString, where);
    QFETCH(QStringList, order);
    Object sheets(workbook->querySubObject("Sheets"));
    // The first argument names the sheet to insert before, the second the one to insert after; an
    // invalid QVariant leaves a place unset.
    Object second(
        sheets->querySubObject("Add(QVariant,QVariant)", QVariant(), sheet()->asVariant()));
    QVERIFY(second);
    const QVariant anchor = where.isEmpty() ? QVariant() : second->asVariant();
    Object third(sheets->querySubObject("Add(QVariant,QVariant)",
                                        where == "before" ? anchor : QVariant(),
                                        where == "after" ? anchor : QVariant()));
    QVERIFY(third);
    // Marks the third sheet, so that the loop below can recognise it by its content.
    Object(third->querySubObject("Cells(int,int)", 1, 1))
        ->dynamicCall("Value", QStringLiteral("x"));

    // The order shows in the saved file; a new sheet is found by Item at its place.
    for (int i = 0; i < order.size(); ++i) {
        Object item(sheets->querySubObject("Item(int)", i + 1));
        QVERIFY(item);
        const bool isThird = order.at(i) == QStringLiteral("Sheet3");
        QCOMPARE(Object(item->querySubObject("Cells(int,int)", 1, 1))->dynamicCall("Value"),
                 isThird ? QVariant(QStringLiteral("x")) : QVariant());
    }
    // One sheet at the start and two added make three, so there is no fourth.
    QVERIFY(!sheets->querySubObject("Item(int)", 4));
    // An object that is no sheet of this workbook is refused.
    QVERIFY(!sheets->querySubObject("Add(QVariant,QVariant)", QVariant(), workbook->asVariant()));
}

QTEST_GUILESS_MAIN(tst_AutomationObject)
#include "tst_AutomationObject.moc"
