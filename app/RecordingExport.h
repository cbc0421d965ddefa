// SPDX-License-Identifier: GPL-3.0-or-later
// The Export action: the record table saved as a workbook or CSV file under a name the user
// chooses, the outcome told and the file offered to open.
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

class DataModel;
class QWidget;
struct TableColumn;

class RecordingExport
{
    Q_DECLARE_TR_FUNCTIONS(RecordingExport)

public:
    // columns: the record table's, whose titles head the workbook.
    RecordingExport(QWidget *window, const DataModel &table, const QList<TableColumn *> &columns);

    // Asks for the name, writes the file and tells how it went. A close of the window asked
    // for while the file was written goes ahead afterwards, unasked.
    void chooseAndSave();

private:
    // True when the file was saved.
    bool save(const QString &fileName);

    QWidget *m_window;
    const DataModel &m_table;
    const QList<TableColumn *> &m_columns;
    // The window was asked to close while the last export ran.
    bool m_closeAfterExport = false;
};
