// SPDX-License-Identifier: GPL-3.0-or-later
// The window's layout across show events, a record table whose columns fit their texts and
// row numbers, and a print preview that shows a whole page.
#include "DataModel.h"
#include "DmmData.h"
#include "FakeMeterControl.h"
#include "SettingsReader.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

class tst_WindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void restoreFromMinimisedKeepsTheLayout();
    void columnsFitTheirTexts_data();
    void columnsFitTheirTexts();
    void everyColumnShowsAtTheDefaultSize();
    void rowNumbersKeepFitting();
    void printPreviewShowsAWholePage();
    void windowFitsTheScreen();
};

void tst_WindowLayout::init()
{
    QVERIFY(fake());
    fake()->reset();
    QFile::remove(SettingsReader::filePath());
}

void tst_WindowLayout::cleanup()
{
    init();
    QApplication::setFont(QFont());
}

void tst_WindowLayout::restoreFromMinimisedKeepsTheLayout()
{
    // A stored layout with every dock in its place.
    {
        Widget window;
        window.show();
        window.close();
    }
    QVERIFY(QFile::exists(SettingsReader::filePath()));

    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *lcd = window.findChild<QDockWidget *>("dwLCD");
    auto *chart = window.findChild<QDockWidget *>("dwChart");
    QVERIFY(!lcd->isFloating() && chart->isVisible());

    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    lcd->setFloating(true);
    chart->hide();
    window.setWindowTitle("changed while minimised");
    window.showNormal();
    QTRY_VERIFY(!window.isMinimized());

    // The show event ran (the title is set again) and left the docks as the user had them.
    QCOMPARE(window.windowTitle(), QStringLiteral("DV215340 v1.03 "));
    QVERIFY(lcd->isFloating());
    QVERIFY(!chart->isVisible());
}

void tst_WindowLayout::columnsFitTheirTexts_data()
{
    QTest::addColumn<int>("pointSize");

    QTest::newRow("system font") << 0;
    QTest::newRow("large font") << 16;
}

void tst_WindowLayout::columnsFitTheirTexts()
{
    QFETCH(int, pointSize);
    if (pointSize > 0) {
        QFont font = QApplication::font();
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }

    // The widest texts of each kind the meter shows.
    const QStringList functions = {"DC V", "Period", "AC V"};
    const QStringList ranges = {"600mV", "600kΩ", "600kHz"};
    const QStringList values = {"-10.448", "-5.999", "OL"};
    const QStringList units = {"kΩ", "MHz", "°C"};
    const DmmMode mode(1 << 8, 5, "DCV");

    Widget window;
    auto *table = window.findChild<QTableView *>("tv");
    auto *model = qobject_cast<DataModel *>(table->model());
    QVERIFY(model);
    for (int i = 0; i < functions.size(); ++i) {
        auto *data = new DmmData(&mode);
        data->setDateTime(QDateTime(QDate(2026, 12, 17), QTime(20, 29, 19)));
        data->setFunction(functions.at(i));
        data->setRange(ranges.at(i));
        data->setValueText(values.at(i));
        data->setUnit(units.at(i));
        model->append(data);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QFontMetrics metrics(table->font());
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const int specWidths[] = {50, 130, 60, 50, 60, 50};
    QHeaderView *header = table->horizontalHeader();
    for (int column = 0; column < 6; ++column) {
        const int width = table->columnWidth(column);
        const QString where = QString("column %1, width %2").arg(column).arg(width);
        QVERIFY2(width >= specWidths[column], qPrintable(where));
        QVERIFY2(width >= header->sectionSizeHint(column), qPrintable(where));
        // The view's own measure of the recorded cells.
        for (int row = 0; row < model->rowCount(); ++row)
            QVERIFY2(width >= table->sizeHintForIndex(model->index(row, column)).width(),
                     qPrintable(where));
    }
    QVERIFY(table->columnWidth(0) >= metrics.horizontalAdvance("999999") + margins);
    QVERIFY(table->columnWidth(1) >= metrics.horizontalAdvance("2026-12-17 20:29:19") + margins);
    if (pointSize > 0)
        QVERIFY2(table->columnWidth(4) > 60, "a larger font widens the columns");
}

void tst_WindowLayout::everyColumnShowsAtTheDefaultSize()
{
    // No stored layout: the window opens at its default size, with enough readings for a
    // vertical scroll bar.
    Widget window;
    auto *table = window.findChild<QTableView *>("tv");
    auto *model = qobject_cast<DataModel *>(table->model());
    for (int row = 0; row < 200; ++row)
        model->append(reading(QString::number(row)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The default size, unless the screen is too small for it (offscreen: 800 x 600).
    const QRect available = window.screen()->availableGeometry();
    if (available.width() >= 1100 && available.height() >= 700)
        QCOMPARE(window.size(), QSize(1000, 600));
    else
        QVERIFY(available.contains(window.frameGeometry()));
    QTRY_VERIFY(table->verticalScrollBar()->isVisible());
    QVERIFY(!table->horizontalScrollBar()->isVisible());
    QVERIFY2(table->viewport()->width() >= table->horizontalHeader()->length(),
             qPrintable(QString("viewport %1, columns %2")
                            .arg(table->viewport()->width())
                            .arg(table->horizontalHeader()->length())));
}

void tst_WindowLayout::rowNumbersKeepFitting()
{
    // A million readings: the row numbers reach seven digits.
    Widget window;
    auto *table = window.findChild<QTableView *>("tv");
    auto *model = qobject_cast<DataModel *>(table->model());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int sixDigits = table->columnWidth(0);
    for (int row = 0; row < 1000000; ++row)
        model->append(reading("1.0"));
    table->scrollToBottom();
    QCoreApplication::processEvents();

    // The view's own measure of the newest rows' numbers, as it draws them.
    const QModelIndex last = model->index(model->rowCount() - 1, 0);
    QCOMPARE(last.data().toInt(), 1000000);
    QVERIFY(table->columnWidth(0) > sixDigits);
    QVERIFY2(table->columnWidth(0) >= table->sizeHintForIndex(last).width(),
             qPrintable(QString("width %1, needed %2")
                            .arg(table->columnWidth(0))
                            .arg(table->sizeHintForIndex(last).width())));
    // The wider column still leaves every column in view.
    QTRY_VERIFY(!table->horizontalScrollBar()->isVisible());
}

void tst_WindowLayout::printPreviewShowsAWholePage()
{
    Widget window;
    for (const char *value : {"1.0", "2.0", "3.0"})
        emitReading(value);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QSize dialogSize;
    QPrintPreviewWidget::ZoomMode zoomMode = QPrintPreviewWidget::CustomZoom;
    qreal zoom = 0;
    bool pageActionChecked = false;
    onNextModal("QPrintPreviewDialog", [&](QWidget *modal) {
        auto *preview = modal->findChild<QPrintPreviewWidget *>();
        // Laid out and zoomed once it is on screen.
        if (!QTest::qWaitForWindowExposed(modal))
            return;
        dialogSize = modal->size();
        zoomMode = preview->zoomMode();
        zoom = preview->zoomFactor();
        pageActionChecked = modal->findChild<QAction *>("fitPageAction")->isChecked();
        static_cast<QDialog *>(modal)->reject();
    });
    window.findChild<QAction *>("actionPrint")->trigger();

    const QSize available = window.screen()->availableGeometry().size();
    QVERIFY2(dialogSize.height() >= available.height() * 8 / 10 &&
                 dialogSize.width() >= available.width() * 8 / 10,
             qPrintable(QString("%1 x %2").arg(dialogSize.width()).arg(dialogSize.height())));
    QCOMPARE(zoomMode, QPrintPreviewWidget::FitInView);
    QVERIFY(pageActionChecked);
    // A whole page at a readable size, not a sliver.
    QVERIFY2(zoom >= 0.3, qPrintable(QString::number(zoom)));
}

void tst_WindowLayout::windowFitsTheScreen()
{
    // The first window, and one restored from a layout stored on a larger screen.
    for (int run = 0; run < 2; ++run) {
        Widget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // On the screen, and no larger than it unless the toolbars and docks insist (the
        // offscreen screen is 800 x 600).
        const QRect available = window.screen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        QVERIFY(available.contains(frame.topLeft()));
        QVERIFY(frame.width() <= qMax(available.width(), window.minimumSizeHint().width() + 8));
        QVERIFY(frame.height() <= qMax(available.height(), window.minimumSizeHint().height() + 8));
        if (window.minimumSizeHint().width() + 8 < available.width() &&
            window.minimumSizeHint().height() + 8 < available.height())
            QVERIFY(available.contains(frame));
        window.setGeometry(QRect(available.topLeft() + QPoint(200, 150), available.size() * 2));
        window.close();
    }
}

QTEST_MAIN(tst_WindowLayout)
#include "tst_WindowLayout.moc"
