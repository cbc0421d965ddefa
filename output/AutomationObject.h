// SPDX-License-Identifier: GPL-3.0-or-later
// Automation objects of an in-memory spreadsheet application that writes .xls workbooks.
#pragma once

#include "CellRange.h"

#include <QObject>
#include <QSharedPointer>
#include <QVariant>

class SpreadsheetApplication;
class Workbook;
class Worksheet;

// One object of the spreadsheet application's automation interface: the application itself
// (after setControl("Excel.Application")) or an object reached from it with querySubObject.
// Member names are matched without regard to case, and a parameter list in the name
// ("Cells(int,int)") is ignored: the arguments passed decide. Arguments are counted up to
// the last valid QVariant. Rows and columns count from 1.
//
// Application      call SetVisible(bool)       takes false; nothing is ever shown
//                  call Quit(void)             closes every workbook without saving
//                  property DisplayAlerts      true (the default) refuses to replace files
//                  query Workbooks, ActiveWorkBook (null when no workbook is open)
// Workbooks        call Add, query Add         opens a new workbook with one sheet
// Workbook         query Sheets
//                  call SaveAs(const QString &,int,QString,QString,bool,bool)
//                      file name, format -4143 (workbook file), password "", write
//                      password "", read-only recommended false, backup false; returns
//                      QVariant(true) once the file is written, QVariant(false) otherwise
//                  call Close(Boolean)         true saves to the last saved name first;
//                                              returns whether the workbook closed
// Sheets           query Item(int)
//                  query Add(QVariant,QVariant) a new worksheet, named "Sheet" and the next
//                                              number, before the first argument's sheet
//                                              or after the second's (each a worksheet's
//                                              asVariant()); before the first sheet when
//                                              neither is given
// Worksheet        query Cells(int,int), Range(const QString&) ("A2:F7"), UsedRange
// Range (or cell)  call Value(value)           sets every cell; Value() reads it
//                  property Value              a list of row lists, see Worksheet
//                  call SetNumberFormat(const QString&)   "@" is text
//                  query Columns
// Columns          call AutoFit
//
// A query returns a new object that the caller owns, or null for an unknown name, wrong
// arguments or an address beyond the sheet (65,536 rows, 256 columns). A call returns an
// invalid QVariant when it has no result or is unknown. Objects stay usable in any order
// of deletion: each keeps what it refers to alive.
class AutomationObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ value WRITE setValue)
    Q_PROPERTY(bool DisplayAlerts READ displayAlerts WRITE setDisplayAlerts)

public:
    explicit AutomationObject(QObject *parent = nullptr);
    ~AutomationObject() override;

    // Starts a new application; "Excel.Application" is the only one known.
    bool setControl(const QString &control);

    AutomationObject *
    querySubObject(const char *name, const QVariant &var1 = QVariant(),
                   const QVariant &var2 = QVariant(), const QVariant &var3 = QVariant(),
                   const QVariant &var4 = QVariant(), const QVariant &var5 = QVariant(),
                   const QVariant &var6 = QVariant(), const QVariant &var7 = QVariant(),
                   const QVariant &var8 = QVariant());
    AutomationObject *querySubObject(const char *name, const QVariantList &arguments);

    QVariant dynamicCall(const char *name, const QVariant &var1 = QVariant(),
                         const QVariant &var2 = QVariant(), const QVariant &var3 = QVariant(),
                         const QVariant &var4 = QVariant(), const QVariant &var5 = QVariant(),
                         const QVariant &var6 = QVariant(), const QVariant &var7 = QVariant(),
                         const QVariant &var8 = QVariant());
    QVariant dynamicCall(const char *name, const QVariantList &arguments);

    // This object as an argument of another call (the After of Sheets' Add).
    QVariant asVariant();

    QVariant value() const;
    void setValue(const QVariant &value);
    bool displayAlerts() const;
    void setDisplayAlerts(bool on);

private:
    enum class Kind { None, Application, Workbooks, Workbook, Sheets, Worksheet, Range, Columns };

    AutomationObject *subObject(Kind kind) const;
    QVariant saveAs(const QVariantList &arguments) const;
    AutomationObject *addSheet(const QVariant &before, const QVariant &after) const;

    Kind kind = Kind::None;
    QSharedPointer<SpreadsheetApplication> application;
    QSharedPointer<::Workbook> workbook;
    QSharedPointer<::Worksheet> worksheet;
    CellRange range;
};
