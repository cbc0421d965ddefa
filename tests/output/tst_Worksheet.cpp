// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory worksheet: values set over and over on the same cells.
#include "CellRange.h"
#include "Workbook.h"
#include "Worksheet.h"

#include <QDateTime>
#include <QtTest>

class tst_Worksheet : public QObject
{
    Q_OBJECT

private slots:
    void repeatedSetsKeepTheLastValue();
};

// A cell set again takes the new value in its old place, of whatever kind either is.
void tst_Worksheet::repeatedSetsKeepTheLastValue()
{
    Workbook workbook;
    Worksheet &sheet = *workbook.sheet(0);
    const CellRange range(1, 1, CellRange::MaxRows, 2);
    sheet.setValues(range, 0.5);
    const QDate day(2026, 3, 14);
    for (int pass = 0; pass < 10; ++pass) {
        sheet.setValues(range, pass + 0.25);
        sheet.setValues(range, day.addDays(pass));
        sheet.setValues(range, QDateTime(day, QTime(pass % 24, 30)));
    }

    const double last = sheet.value(1, 1).toDouble();
    QCOMPARE(last, 46095 + 9.5 / 24);
    QCOMPARE(sheet.value(CellRange::MaxRows, 2).toDouble(), last);

    // A number where a whole one or a text was before, and back.
    sheet.setValue(3, 1, 7);
    sheet.setValue(3, 1, 7.5);
    sheet.setValue(4, 1, QStringLiteral("text"));
    sheet.setValue(4, 1, day);
    QCOMPARE(sheet.value(3, 1), QVariant(7.5));
    QCOMPARE(sheet.value(4, 1), QVariant(46095.0));
    QCOMPARE(sheet.value(5, 1).toDouble(), last);
}

QTEST_GUILESS_MAIN(tst_Worksheet)
#include "tst_Worksheet.moc"
