// SPDX-License-Identifier: GPL-3.0-or-later
// A table model written to a workbook file through the spreadsheet application's automation.
#pragma once

#include <QString>
#include <QStringList>

class QAbstractItemModel;

class WorkbookExport
{
public:
    enum class Result { Saved, Failed, NoApplication };

    // One header row of titles, then every row of the model as its display values: column B
    // as date-time text, the columns after it as text. Rows beyond what one sheet holds go
    // on in further sheets laid out alike. The application is started, used invisibly and
    // quit again; a missing automation object ends the export as Failed.
    static Result write(const QAbstractItemModel &model, const QStringList &titles,
                        const QString &fileName);
};
