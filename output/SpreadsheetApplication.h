// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory spreadsheet application: its open workbooks and application-wide settings.
#pragma once

#include <QList>
#include <QSharedPointer>

class Workbook;

class SpreadsheetApplication
{
public:
    QSharedPointer<Workbook> addWorkbook();
    // The workbook added last that is still open; null when none is.
    QSharedPointer<Workbook> activeWorkbook() const;
    void closeWorkbook(const Workbook *workbook);
    // Closes every workbook without saving.
    void quit() { workbooks.clear(); }

    // Whether questions would be put to the user; nobody can answer them here, so while
    // this is on, anything that would ask (replacing a file) is refused instead.
    bool displayAlerts = true;

private:
    QList<QSharedPointer<Workbook>> workbooks;
};
