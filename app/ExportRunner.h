// SPDX-License-Identifier: GPL-3.0-or-later
// The record table written to a workbook off the user-interface thread, with a progress dialog.
#pragma once

#include "WorkbookExport.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QWidget;

class ExportRunner : public QObject
{
    Q_OBJECT

public:
    // How long an export runs before its progress dialog shows.
    static constexpr int ProgressDelayMs = 500;

    explicit ExportRunner(QWidget *window);

    // Copies the model's display values (a DataModel's rows at once, other models in short
    // slices), then writes them with WorkbookExport on a thread of its own, and returns its
    // result. The window repaints and readings arrive meanwhile; the user's input is held off,
    // and the progress dialog shows when the export takes longer than ProgressDelayMs. The
    // export writes the rows as they were at its start, also when the table is emptied or
    // changes function meanwhile.
    WorkbookExport::Result run(const QAbstractItemModel &model, const QStringList &titles,
                               const QString &fileName);

    // Whether the window was asked to close during the last run: the close waited for the file.
    bool closeRequested() const { return m_closeRequested; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window;
    QWidget *progressDialog = nullptr;
    bool m_closeRequested = false;
};
