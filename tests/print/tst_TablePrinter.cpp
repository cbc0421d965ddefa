// SPDX-License-Identifier: GPL-3.0-or-later
// The printed table: pagination, repeated header, and small pages.
#include "DataModel.h"
#include "DmmData.h"
#include "TableColumn.h"
#include "TablePrinter.h"

#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const DmmMode voltage(3 << 8, 5, QStringLiteral("DCV"));

int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().count("/Type /Page\n");
}

} // namespace

class tst_TablePrinter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagination_data();
    void pagination();
    void tinyPageStillPrints();

private:
    void fill(int rows);
    int printPages(QPageSize::PageSizeId size, QPageLayout::Orientation orientation);
    int rowsPerPage(QPrinter &printer);

    QTemporaryDir dir;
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
    model = new DataModel(columns);
}

void tst_TablePrinter::cleanup()
{
    delete model;
    qDeleteAll(columns);
    columns.clear();
}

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
    QPainter painter(&printer);
    QFont font = painter.font();
    font.setFamily(QStringLiteral("SimSun"));
    const int height = QFontMetrics(font).height();
    const int rowHeight = height + height / 2;
    return (printer.pageRect(QPrinter::DevicePixel).toRect().height() - 6 * rowHeight) / rowHeight;
}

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
    QVERIFY(rowsPerPage(printer) <= 0);
    TablePrinter table(model);
    table.setColumns(columns);
    table.slotPaintRequested(&printer);
    QCOMPARE(pdfPages(dir.filePath("tiny.pdf")), 3);
}

QTEST_MAIN(tst_TablePrinter)
#include "tst_TablePrinter.moc"
