// SPDX-License-Identifier: GPL-3.0-or-later
// Prints every page of the table behind a progress dialog that offers Cancel.
#include "TablePrintJob.h"

#include "SafeFileWriter.h"
#include "TablePageLayout.h"
#include "TablePrinter.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProgressDialog>

namespace {

// The longest stretch of pages painted without a turn of the event loop.
constexpr int SliceMs = 30;

// Carries one job's progress dialog and its row-loss flag across the pages. paint draws on
// whatever paged device it is handed, so run uses the same loop for a printer and for a PDF
// writer.
class PageRun
{
public:
    PageRun(const TablePrinter &table, QWidget *parent) : m_table(table), m_progress(parent)
    {
        m_progress.setWindowTitle(QCoreApplication::translate("TablePrintJob", "Print"));
        m_progress.setLabelText(
            QCoreApplication::translate("TablePrintJob", "Printing the table..."));
        m_progress.setWindowModality(Qt::WindowModal);
        m_progress.setMinimumDuration(500);
        m_progress.setAutoReset(false);
        m_progress.setAutoClose(false);
        QAbstractItemModel *model = table.model();
        auto taken = [this] { m_rowsTaken = true; };
        // The three signals come before the rows go, so the flag is up by the time paint looks
        // again. m_progress is the context object, which ends the connections when the dialog is
        // destroyed.
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, &m_progress, taken);
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &m_progress, taken);
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, &m_progress, taken);
    }

    // Paints the pages that printer's range names (all of them by default) on device, whose
    // printable area is printable.
    TablePrintJob::Result paint(const QPrinter &printer, QPagedPaintDevice *device,
                                const QRect &printable)
    {
        const TablePageLayout layout = m_table.layoutFor(printable, device);
        int first = 0;
        int last = layout.pageCount() - 1;
        // Page numbers in the printer's range count from 1, the loop's from 0. Pages 3 to 5 of a
        // four-page table give first = 2 and last = min(3, 4) = 3.
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            first = printer.fromPage() - 1;
            last = qMin(last, printer.toPage() - 1);
        }
        QPainter painter;
        if (!painter.begin(device))
            return TablePrintJob::Result::Failed;
        // begin resets the painter's state, so the font can only be set after it; paintPage relies
        // on it.
        painter.setFont(TablePrinter::pageFont());
        const QString time = TablePrinter::printedAt(QDateTime::currentDateTime());
        // The value is the page about to be painted, so the maximum is one past the last page and
        // is not reached while a page is still to come.
        m_progress.setRange(first, last + 1);
        QElapsedTimer slice;
        slice.start();
        for (int page = first; page <= last; ++page) {
            if (slice.elapsed() >= SliceMs) {
                // Runs the event loop once the modal progress dialog shows; until then, before
                // the user could cancel, only what is not the user's input.
                m_progress.setValue(page);
                if (!m_progress.isVisible())
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                slice.restart();
            }
            // Looked at before every page, right after the events that may have changed the model:
            // layout still counts rows that are gone.
            if (m_rowsTaken)
                return TablePrintJob::Result::Failed;
            if (m_progress.wasCanceled())
                return TablePrintJob::Result::Cancelled;
            m_table.paintPage(&painter, layout, page, time);
            // A new page is started only between pages; one after the last would add a blank
            // sheet.
            if (page < last && !device->newPage())
                return TablePrintJob::Result::Failed;
        }
        return painter.end() ? TablePrintJob::Result::Printed : TablePrintJob::Result::Failed;
    }

private:
    const TablePrinter &m_table;
    QProgressDialog m_progress;
    bool m_rowsTaken = false;
};

} // namespace

TablePrintJob::Result TablePrintJob::run(const TablePrinter &table, QPrinter *printer,
                                         QWidget *parent)
{
    PageRun run(table, parent);
    const QString fileName = printer->outputFileName();
    if (printer->outputFormat() != QPrinter::PdfFormat || fileName.isEmpty()) {
        const Result result =
            run.paint(*printer, printer, printer->pageRect(QPrinter::DevicePixel).toRect());
        if (result != Result::Printed)
            printer->abort();
        return result;
    }
    Result result = Result::Failed;
    const bool saved = SafeFileWriter::write(fileName, [&](QIODevice &file) {
        QPdfWriter writer(&file);
        // The same resolution and page layout as the printer's, so that the file breaks into pages
        // by the same measures.
        writer.setResolution(printer->resolution());
        writer.setPageLayout(printer->pageLayout());
        writer.setTitle(printer->docName());
        writer.setCreator(printer->creator());
        result =
            run.paint(*printer, &writer, writer.pageLayout().paintRectPixels(writer.resolution()));
        return result == Result::Printed;
    });
    // A page run that succeeded but could not be saved counts as Failed; otherwise paint's own
    // result tells Cancelled from Failed.
    return saved ? Result::Printed : result == Result::Printed ? Result::Failed : result;
}
