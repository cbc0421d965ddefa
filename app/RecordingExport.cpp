// SPDX-License-Identifier: GPL-3.0-or-later
// The Export action: the record table saved as a workbook or CSV file under a name the user
// chooses, the outcome told and the file offered to open.
#include "RecordingExport.h"

#include "CsvExport.h"
#include "DataModel.h"
#include "DesktopOpener.h"
#include "ExportRunner.h"
#include "SaveFileDialog.h"
#include "TableColumn.h"

#include <QDir>
#include <QMessageBox>
#include <QWidget>

// Runs an export from the file name to the closing message. chooseAndSave() asks for the name and
// reports, while save() picks the CSV writer or the workbook runner by that name. They share
// m_closeAfterExport, which save() sets and chooseAndSave() reads afterwards to choose between
// closing the window and talking to the user. The table and the column list are held by reference
// and must outlive this object.
RecordingExport::RecordingExport(QWidget *window, const DataModel &table,
                                 const QList<TableColumn *> &columns)
    : m_window(window), m_table(table), m_columns(columns)
{
}

void RecordingExport::chooseAndSave()
{
    const QString fileName = SaveFileDialog::getSaveFileName(
        m_window, tr("Export the datas to a excel file."),
        QStringLiteral("Excel File(*.xls);;CSV file (*.csv)"), QStringLiteral("xls"),
        {QStringLiteral("xls"), QStringLiteral("csv")});
    if (fileName.isEmpty())
        return;
    const bool saved = save(fileName);
    // A close asked for meanwhile (the session ending, Ctrl+C) goes ahead now, unasked.
    if (m_closeAfterExport) {
        // Logged, since a message box would hold up the close.
        if (!saved)
            qWarning("The export to %s failed.", qPrintable(QDir::toNativeSeparators(fileName)));
        m_window->close();
        return;
    }
    if (!saved) {
        QMessageBox::information(m_window, QString(), tr("The datas is exported failed."),
                                 QMessageBox::Ok);
        return;
    }
    if (QMessageBox::question(
            m_window, QString(),
            tr("The datas is exported successfully.\r\nDo you want to open this file?"),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        DesktopOpener::open(m_window, fileName);
}

bool RecordingExport::save(const QString &fileName)
{
    // Cleared first because the CSV branch returns without setting it: a request left from an
    // earlier workbook export would otherwise close the window.
    m_closeAfterExport = false;
    if (CsvExport::isCsv(fileName))
        return CsvExport::write(m_table, fileName);
    QStringList titles;
    for (const TableColumn *column : m_columns)
        titles << column->title;
    ExportRunner runner(m_window);
    const WorkbookExport::Result result = runner.run(m_table, titles, fileName);
    // Taken before the message below, which is left out when the window is about to close.
    m_closeAfterExport = runner.closeRequested();
    if (result == WorkbookExport::Result::NoApplication && !m_closeAfterExport)
        QMessageBox::information(
            m_window, QString(),
            tr("The datas is exported failed, your computer may not have installed excel."),
            QMessageBox::Ok);
    // Results other than Saved all become false, NoApplication included.
    return result == WorkbookExport::Result::Saved;
}
