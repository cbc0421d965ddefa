// SPDX-License-Identifier: GPL-3.0-or-later
// Prints every page of the table behind a progress dialog that offers Cancel.
#pragma once

class QPrinter;
class QWidget;
class TablePrinter;

class TablePrintJob
{
public:
    enum class Result { Printed, Cancelled, Failed };

    // Prints the table's rows as they are when the job starts, all under one "printed at" time.
    // A printer set to a PDF file writes the file whole or not at all: a cancelled or failed
    // job leaves an old file as it was. The event loop runs between pages, so the window stays
    // responsive; rows taken away meanwhile fail the job.
    static Result run(const TablePrinter &table, QPrinter *printer, QWidget *parent);
};
