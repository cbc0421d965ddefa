// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory spreadsheet application.
#include "SpreadsheetApplication.h"
#include "Workbook.h"

// Appending keeps the list in the order of opening, which activeWorkbook() relies on when it takes
// the last entry.
QSharedPointer<Workbook> SpreadsheetApplication::addWorkbook()
{
    workbooks.append(QSharedPointer<Workbook>::create());
    return workbooks.last();
}

QSharedPointer<Workbook> SpreadsheetApplication::activeWorkbook() const
{
    return workbooks.isEmpty() ? QSharedPointer<Workbook>() : workbooks.last();
}

// Matches by address, so an unknown pointer removes nothing. Only the list's reference is dropped;
// a workbook shared elsewhere lives on.
void SpreadsheetApplication::closeWorkbook(const Workbook *workbook)
{
    workbooks.erase(std::remove_if(workbooks.begin(), workbooks.end(),
                                   [&](const QSharedPointer<Workbook> &open) {
                                       return open.data() == workbook;
                                   }),
                    workbooks.end());
}
