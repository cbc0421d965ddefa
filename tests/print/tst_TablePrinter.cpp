// SPDX-License-Identifier: GPL-3.0-or-later
// The printed table: pagination, repeated header, small pages, the preview that pages on
// demand and the print job behind its progress dialog.
#include "DataModel.h"
#include "DmmData.h"
#include "TableColumn.h"
#include "TablePreviewDialog.h"
#include "TablePreviewView.h"
#include "TablePrintJob.h"
#include "TablePrinter.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>

#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each reading that fill() makes is given the address of this mode, so it lives at namespace scope
// and outlasts the models of all tests.
const DmmMode voltage(3 << 8, 5, QStringLiteral("DCV"));

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file
// cannot be mistaken for an empty one and shows up plainly in a failed comparison.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// The preview's page actions by the toolkit's order: next, previous, first, last.
QAction *pageAction(const QDialog &dialog, int index)
{
    // Only direct children are searched, so action groups inside nested widgets cannot shift the
    // positions. The dialog must have at least one group, and an index past the last action gives
    // a null pointer.
    return dialog.findChildren<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly)
        .value(0)
        ->actions()
        .value(index);
}

// Counts page objects in the raw bytes of the PDF. The newline in the pattern keeps the "/Type
// /Pages" node of the page tree out of the count. An unreadable file gives -1, which no expected
// page count can equal.
int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().count("/Type /Page\n");
}

} // namespace

// Prints a model of numbered readings to PDF files or shows it in the preview, and checks the page
// counts. Expected counts are not fixed numbers: rowsPerPage() measures what a page holds on this
// machine, fill() adds rows to match, and pdfPages() counts what was written. Each test row gets
// fresh columns and a fresh model from init(), and cleanup() takes them away again.
class tst_TablePrinter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagination_data();
    void pagination();
    void tinyPageStillPrints();
    void previewFollowsTheTable();
    void printJob_data();
    void printJob();

private:
    void fill(int rows);
    int printPages(QPageSize::PageSizeId size, QPageLayout::Orientation orientation);
    int rowsPerPage(QPrinter &printer);
    // On the printer's default page.
    int defaultRowsPerPage();

    // Lives as long as the test object, so its files stay from one test to the next and a test
    // that uses the same name again writes over the old file.
    QTemporaryDir dir;
    // Owned by the fixture. The model and the printers work with the same column objects, so these
    // must stay until both are done with them.
    QList<TableColumn *> columns;
    DataModel *model = nullptr;
};

void tst_TablePrinter::init()
{
    const QList<QPair<const char *, int>> titles = {{"No.", 1},   {"Date/Time", 3}, {"Function", 3},
                                                    {"Range", 2}, {"Value", 2},     {"Unit", 2}};
    for (const auto &title : titles) {
        auto *column = new TableColumn;
        column->title = QString::fromLatin1(title.first);
        column->width = title.second;
        columns << column;
    }
    // The columns have to be complete by now, since the model is built from the list.
    model = new DataModel(columns);
}

void tst_TablePrinter::cleanup()
{
    // The model goes first because it was built on the columns. The list must then be emptied:
    // init() only appends, so the next test would otherwise start with six dangling pointers ahead
    // of its own six columns.
    delete model;
    qDeleteAll(columns);
    columns.clear();
}

// Appends to what is already there, so calls add up, while the value texts start again at 0 with
// each call.
void tst_TablePrinter::fill(int rows)
{
    for (int i = 0; i < rows; ++i) {
        auto *data = new DmmData(&voltage);
        data->setValueText(QString::number(i));
        model->append(data);
    }
}

// The page's rows: six row heights are taken by heading, date line, header and footer.
int tst_TablePrinter::rowsPerPage(QPrinter &printer)
{
    // Opening a painter starts a document on the printer, so the caller must have set the output
    // file and the page layout before. The document ends when the painter goes out of scope.
    QPainter painter(&printer);
    QFont font = painter.font();
    font.setFamily(QStringLiteral("SimSun"));
    // These metrics are made without a paint device and so are in screen pixels. They fit the page
    // height only because the callers create their printers with ScreenResolution.
    const int height = QFontMetrics(font).height();
    const int rowHeight = height + height / 2;
    // Whole rows only. With a font height of 15 a row takes 15 + 7 = 22 pixels, and a page of 1000
    // pixels holds (1000 - 132) / 22 = 39 rows. A page lower than seven rows gives zero or less.
    return (printer.pageRect(QPrinter::DevicePixel).toRect().height() - 6 * rowHeight) / rowHeight;
}

int tst_TablePrinter::defaultRowsPerPage()
{
    // Measuring starts a document of its own, so it goes to a separate printer and file and leaves
    // the one under test alone.
    QPrinter probe(QPrinter::ScreenResolution);
    probe.setOutputFormat(QPrinter::PdfFormat);
    probe.setOutputFileName(dir.filePath("probe.pdf"));
    return rowsPerPage(probe);
}

// Prints the current model and returns the pages written. Each call writes the same file again, so
// the count is taken before returning.
int tst_TablePrinter::printPages(QPageSize::PageSizeId size, QPageLayout::Orientation orientation)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("table.pdf"));
    printer.setPageSize(QPageSize(size));
    printer.setPageOrientation(orientation);
    TablePrinter table(model);
    table.setHeading("Test Data");
    table.setColumns(columns);
    table.slotPaintRequested(&printer);
    return pdfPages(dir.filePath("table.pdf"));
}

void tst_TablePrinter::pagination_data()
{
    QTest::addColumn<int>("extraRows");
    QTest::addColumn<int>("pages");

    // With 40 rows to a page the three cases print 40, 41 and 80 rows. They sit on both sides of a
    // page break, where an extra empty page or a lost row would change the count.
    QTest::newRow("exactly one page") << 0 << 1;
    QTest::newRow("one row more") << 1 << 2;
    QTest::newRow("two full pages") << -2 << 2;
}

void tst_TablePrinter::pagination()
{
    QFETCH(int, extraRows);
    QFETCH(int, pages);

    QPrinter probe(QPrinter::ScreenResolution);
    probe.setOutputFormat(QPrinter::PdfFormat);
    probe.setOutputFileName(dir.filePath("probe.pdf"));
    probe.setPageSize(QPageSize(QPageSize::A4));
    const int perPage = rowsPerPage(probe);
    // The expected counts hold only for a page with room for several rows; tinyPageStillPrints()
    // covers the other case.
    QVERIFY(perPage > 10);

    // -2 stands for two full pages.
    fill(extraRows == -2 ? 2 * perPage : perPage + extraRows);
    QCOMPARE(printPages(QPageSize::A4, QPageLayout::Portrait), pages);
    // Landscape pages hold fewer rows, so the same table needs at least as many pages.
    QVERIFY(printPages(QPageSize::A4, QPageLayout::Landscape) >= pages);
}

void tst_TablePrinter::tinyPageStillPrints()
{
    fill(3);
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("tiny.pdf"));
    printer.setPageSize(QPageSize(QSizeF(30, 20), QPageSize::Millimeter));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Makes sure the page really is too low for a single row by the usual sum; otherwise the test
    // would prove nothing.
    QVERIFY(rowsPerPage(printer) <= 0);
    TablePrinter table(model);
    table.setColumns(columns);
    table.slotPaintRequested(&printer);
    // Three rows on three pages: a page takes one row even when none fits, so printing moves on
    // and comes to an end.
    QCOMPARE(pdfPages(dir.filePath("tiny.pdf")), 3);
}

// The preview counts and shows the pages of the table as it is, also while rows come and go.
void tst_TablePrinter::previewFollowsTheTable()
{
    const int perPage = defaultRowsPerPage();
    // With 40 rows to a page this makes 81 rows: two full pages and a third with one row.
    fill(2 * perPage + 1);
    TablePrinter table(model);
    table.setHeading("Test Data");
    table.setColumns(columns);
    TablePreviewDialog dialog(&table);
    QVERIFY(dialog.inherits("QPrintPreviewDialog"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TablePreviewView *view = dialog.view();
    // The pages take the dialog's room below its tool bar.
    QVERIFY(view->isVisible() && view->height() > dialog.height() / 2 &&
            view->width() == dialog.width());
    auto *counter = dialog.findChild<QLabel *>();
    QCOMPARE(view->pageCount(), 3);
    QCOMPARE(counter->text(), QStringLiteral("/ 3"));
    // The preview opens on its first page, so there is no previous one.
    QVERIFY(!pageAction(dialog, 1)->isEnabled());

    pageAction(dialog, 3)->trigger();
    // Pages count from 0 here, so 2 is the third and last page, while the label shows the total.
    QCOMPARE(view->currentPage(), 2);
    QVERIFY(!pageAction(dialog, 0)->isEnabled());
    pageAction(dialog, 1)->trigger();
    QCOMPARE(view->currentPage(), 1);

    // The zoom shown is the view's own, also after a fit.
    dialog.findChild<QAction *>("fitWidthAction")->trigger();
    QCOMPARE(dialog.findChild<QComboBox *>()->currentText(),
             QStringLiteral("%1%").arg(qRound(view->zoom() * 100)));

    // Now 3 * perPage + 1 rows, so four pages. No event loop turn lies between the new rows and
    // the checks: view and label must be up to date at once.
    fill(perPage);
    QCOMPARE(view->pageCount(), 4);
    QCOMPARE(counter->text(), QStringLiteral("/ 4"));
    // Landscape pages hold fewer rows.
    dialog.findChildren<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly)
        .value(3)
        ->actions()
        .value(1)
        ->trigger();
    QVERIFY(view->pageCount() > 4);
    // Grabbing makes the view paint itself, here in the new orientation and further down with no
    // page at all.
    QVERIFY(!view->grab().isNull());

    model->clear();
    QCOMPARE(view->pageCount(), 0);
    QCOMPARE(counter->text(), QStringLiteral("/ 0"));
    QVERIFY(!view->grab().isNull());
}

void tst_TablePrinter::printJob_data()
{
    QTest::addColumn<QString>("interruption");
    QTest::addColumn<int>("result");

    QTest::newRow("printed") << "" << int(TablePrintJob::Result::Printed);
    QTest::newRow("cancelled") << "cancel" << int(TablePrintJob::Result::Cancelled);
    QTest::newRow("rows taken away") << "clear" << int(TablePrintJob::Result::Failed);
}

// A job to a file replaces it whole, or leaves the old one and nothing beside it.
void tst_TablePrinter::printJob()
{
    QFETCH(QString, interruption);
    QFETCH(int, result);

    const int perPage = defaultRowsPerPage();
    // Enough pages that the job gives the event loop turns.
    const int pages = 120;
    fill(pages * perPage);
    // A folder of its own, because the shared one already holds the probe's file and the last
    // check lists everything in the folder.
    const QTemporaryDir folder;
    const QString fileName = folder.filePath("job.pdf");
    QFile old(fileName);
    QVERIFY(old.open(QIODevice::WriteOnly));
    QVERIFY(old.write("old") == 3);
    old.close();

    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    TablePrinter table(model);
    table.setColumns(columns);
    QWidget parent;
    // The timer fires at the first turn the event loop gets, which is inside the running job. By
    // then the job must have made its progress dialog as a child of the parent, or there is
    // nothing to cancel.
    QTimer::singleShot(0, &parent, [&] {
        if (interruption == "cancel")
            parent.findChild<QProgressDialog *>()->cancel();
        else if (interruption == "clear")
            model->clear();
    });
    QCOMPARE(int(TablePrintJob::run(table, &printer, &parent)), result);

    if (result == int(TablePrintJob::Result::Printed))
        QCOMPARE(pdfPages(fileName), pages);
    else
        QCOMPARE(contents(fileName), QByteArray("old"));
    // Hidden files are listed too, so a temporary file left beside the target fails the test in
    // all three cases.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"job.pdf"});
}

QTEST_MAIN(tst_TablePrinter)
#include "tst_TablePrinter.moc"
