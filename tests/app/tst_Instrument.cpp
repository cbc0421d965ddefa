// SPDX-License-Identifier: GPL-3.0-or-later
// The window's statistics dock and limits: figures equal to the logger's, crossings counted
// with hysteresis, rows and chart marked, the dock's hidden state kept across runs.
#include "ChartPoint.h"
#include "DMMChart.h"
#include "DataModel.h"
#include "DmmData.h"
#include "FakeMeterControl.h"
#include "LimitWatch.h"
#include "LimitsDialog.h"
#include "Reading.h"
#include "ReadingStats.h"
#include "SettingsReader.h"
#include "SiUnit.h"
#include "StatisticsModel.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAction>
#include <QClipboard>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <limits>

// Drives the window from outside and reads the results back from its models, painted cells,
// clipboard, charts and exported files. Apart from the limits parser, which is called directly,
// the tests build a Widget, wait until it is exposed or active, send readings through fake() where
// they need them, and trigger the window's own actions. Handlers for modal dialogs and message
// boxes are registered before the action that opens them. The fake meter and the settings file are
// shared by the whole process, so init() resets both around each test, and state passes between
// windows only within one test.
class tst_Instrument : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statisticsAgreeWithTheLogger();
    void dockHiddenStateIsRestored();
    void limitsCountCrossingsWithHysteresis();
    void limitsDialogRefusesWhatIsNoLimit_data();
    void limitsDialogRefusesWhatIsNoLimit();
    void copyAfterSelectAllGivesEveryRow();
    void shortcutsAndSpace();
    void saveDialogSuggestsAFolderAndName();
    void csvExportImportsBackEveryCell();
    void chartUnchangedUntilAnAdditionIsUsed();
};

namespace {

// Sends a reading whose text is "OL", whose value is infinity and whose overload flag is set. The
// infinity matters to the callers: it would ruin a mean or a maximum if it were counted as a
// value, and it lies beyond any finite upper limit.
void emitOverload()
{
    DmmData *data = reading(QStringLiteral("OL"));
    data->setValue(std::numeric_limits<double>::infinity());
    data->setOverload(true);
    fake()->emitDisplay(data);
}

// Looks the dock up by object name, so renaming it in the window makes this return null.
QDockWidget *statisticsDock(Widget &window)
{
    return window.findChild<QDockWidget *>(QStringLiteral("dwStatistics"));
}

// The colour a table cell's background is painted with.
QColor cellBackground(QTableView *table, int row)
{
    // Painting through the table's own delegate shows a mark whether it comes from the model or
    // from the delegate. The white fill is what remains if the delegate paints no background at
    // all.
    QStyleOptionViewItem option;
    option.initFrom(table->viewport());
    option.rect = QRect(0, 0, 40, 10);
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    table->itemDelegate()->paint(&painter, option, table->model()->index(row, 0));
    // Ends the painting before the image is read; otherwise the painter would stay active on it
    // until the function returns.
    painter.end();
    // The cell is 40 by 10 pixels, so (38, 1) lies just inside its top right corner, where the
    // cell's text is least likely to cover the background.
    return image.pixelColor(38, 1);
}

} // namespace

// Stops the test at once if there is no fake meter to reset. Removing the settings file makes the
// first window of a test start from defaults, which the check for a dock hidden at first depends
// on.
void tst_Instrument::init()
{
    QVERIFY(fake());
    fake()->reset();
    QFile::remove(SettingsReader::filePath());
}

// Repeats the set-up so that the last test, too, leaves no settings file and no changed meter
// behind.
void tst_Instrument::cleanup()
{
    init();
}

// Feeds the same six values to the window and to a ReadingStats of its own, then compares the two.
// The overload goes to the window alone, so equal figures also show that it is counted as a
// reading but kept out of minimum, maximum, mean and deviation.
void tst_Instrument::statisticsAgreeWithTheLogger()
{
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *model = window.findChild<StatisticsModel *>();
    QVERIFY(model);

    const QStringList texts = {"5.012", "4.998", "5.020", "4.981", "5.003", "5.017"};
    ReadingStats logged;
    for (const QString &text : texts) {
        emitReading(text);
        Reading reading;
        reading.function = QStringLiteral("DC V");
        // The readings are in plain volts, so unit and base unit are the same and the value needs
        // no scaling.
        reading.unit = reading.baseUnit = QStringLiteral("V");
        reading.value = text.toDouble();
        logged.add(reading);
    }
    emitOverload();

    using S = StatisticsModel;
    // Six values and one overload make 7. The retrying compare gives the model time to catch up
    // with the readings; the plain compares after it rely on that wait.
    QTRY_COMPARE(model->text(S::Readings, S::Recording), QStringLiteral("7"));
    QCOMPARE(model->text(S::Overloads, S::Recording), QStringLiteral("1"));
    // For these texts the minimum is 4.981, the maximum 5.020 and the mean 30.031 / 6, about
    // 5.00517.
    const RunningStats &expected = logged.series().first().values;
    const QList<QPair<S::Figure, double>> figures = {
        {S::Minimum, expected.minimum()},
        {S::Maximum, expected.maximum()},
        {S::Mean, expected.mean()},
        {S::StandardDeviation, expected.standardDeviation()}};
    for (const auto &figure : figures) {
        QCOMPARE(model->text(figure.first, S::Recording), SiUnit::format(figure.second, "V"));
        // Not zoomed: the chart shows the whole recording.
        QCOMPARE(model->text(figure.first, S::Visible), SiUnit::format(figure.second, "V"));
    }
    // Compares the numbers themselves, since formatted texts could agree after rounding although
    // the means differ.
    QCOMPARE(model->statistics(S::Recording).values.mean(), expected.mean());
    QCOMPARE(model->text(S::First, S::Recording), QStringLiteral("2026-12-17 08:30:00"));
    // The test readings carry one fixed time stamp, so the first and the last are zero
    // milliseconds apart.
    QCOMPARE(model->text(S::Elapsed, S::Recording), QStringLiteral("00:00:00.000"));
    // No limits set: no count.
    QCOMPARE(model->text(S::OutsideLimits, S::Recording), QString());

    // Deleting the recording empties the figures.
    window.findChild<DMMChart *>(QStringLiteral("chart"))->clearData();
    // Only the chart is cleared here; the model has to follow by itself, hence the retry. With no
    // readings left the mean is an empty text, not a zero.
    QTRY_COMPARE(model->text(S::Readings, S::Recording), QStringLiteral("0"));
    QCOMPARE(model->text(S::Mean, S::Recording), QString());
}

// Runs three windows one after the other: hidden by default, shown and kept, hidden again and
// kept. The inner blocks close and destroy each window before the next is built, so the state can
// only have come from what was stored outside it.
void tst_Instrument::dockHiddenStateIsRestored()
{
    {
        Widget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QDockWidget *dock = statisticsDock(window);
        QVERIFY(dock);
        // Hidden until asked for: the window looks as it always did.
        QVERIFY(dock->isHidden());
        QVERIFY(window.findChild<QDockWidget *>(QStringLiteral("dwRecord"))->isVisible());
        // Goes through the dock's toggle action, as a menu entry would, instead of calling show().
        // Triggering it again in the second window hides the dock.
        dock->toggleViewAction()->trigger();
        QVERIFY(!dock->isHidden());
        window.close();
    }
    {
        Widget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QDockWidget *dock = statisticsDock(window);
        QVERIFY(!dock->isHidden());
        // Beside the record table, as one of its tabs.
        QVERIFY(window.tabifiedDockWidgets(dock).contains(
            window.findChild<QDockWidget *>(QStringLiteral("dwRecord"))));
        dock->toggleViewAction()->trigger();
        window.close();
    }
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(statisticsDock(window)->isHidden());
}

// Follows limits from the dialog to the watch, the chart, the status bar, the statistics and the
// table. A crossing is counted only while its limit is armed, whereas the outside count takes in
// each reading beyond a limit, so the two totals differ.
void tst_Instrument::limitsCountCrossingsWithHysteresis()
{
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The handler has to be in place before the action is triggered, because the checks after
    // trigger() expect the dialog to be finished by then.
    onNextModal("LimitsDialog", [](QWidget *modal) {
        auto *dialog = qobject_cast<LimitsDialog *>(modal);
        dialog->upperField()->setText("5.1V");
        // A different prefix from the upper limit on purpose: 4900 mV must arrive as 4.9, as the
        // chart's lines show.
        dialog->lowerField()->setText("4900 mV");
        dialog->hysteresisField()->setText("0.2 V");
        dialog->accept();
    });
    window.findChild<QAction *>(QStringLiteral("actionLimits"))->trigger();
    auto *watch = window.findChild<LimitWatch *>();
    QVERIFY(watch->limits().hasUpper && watch->limits().hasLower);
    auto *chart = window.findChild<DMMChart *>(QStringLiteral("chart"));
    QCOMPARE(chart->limitLines(), (QVector<double>{5.1, 4.9}));

    // Starts spying once the limits are set, so that only crossings caused by the readings below
    // are counted.
    QSignalSpy notes(watch, &LimitWatch::crossed);
    // 4.9 is exactly one hysteresis below 5.1, which binary rounding would miss.
    const QStringList texts = {"5.0", "5.2", "5.0", "4.9", "5.2", "4.8", "5.0", "4.8", "5.1"};
    for (const QString &text : texts)
        emitReading(text);
    // Crossings: 5.2, the second 5.2 (re-armed by 4.9), 4.8; the second 4.8 comes before the
    // lower limit is re-armed by 5.1.
    QCOMPARE(notes.count(), 3);
    // Checked before the overload, which is a crossing too. The last crossing so far is the first
    // 4.8, and the uncounted second one must not have replaced its message.
    QVERIFY(window.statusBar()->currentMessage().contains(QStringLiteral("4.8 V")));
    QVERIFY(window.statusBar()->currentMessage().contains(QStringLiteral("lower limit")));
    // An overload is beyond the upper limit.
    emitOverload();
    // The upper limit was last crossed by the second 5.2 and armed again by the 4.8 after it,
    // which is below 5.1 - 0.2 = 4.9, so the overload counts as a new crossing.
    QCOMPARE(notes.count(), 4);
    QCOMPARE(watch->crossingCount(), 4);
    // Outside are 5.2 twice, 4.8 twice and the overload. The 4.9 and the 5.1 lie exactly on a
    // limit and count as inside.
    QCOMPARE(watch->outsideCount(), 5);

    auto *model = window.findChild<StatisticsModel *>();
    QTRY_COMPARE(model->text(StatisticsModel::OutsideLimits, StatisticsModel::Recording),
                 QStringLiteral("5"));

    auto *table = window.findChild<QTableView *>(QStringLiteral("tv"));
    // Row 0 holds 5.0, well inside the limits, so its colour is the reference for an unmarked row.
    const QColor inside = cellBackground(table, 0);
    for (int row = 0; row < texts.size() + 1; ++row) {
        // Rows count from 0 in the order of texts: 1 and 4 are the 5.2s, 5 and 7 the 4.8s, and row
        // 9, one past the texts, is the overload.
        const bool outside = row == 1 || row == 4 || row == 5 || row == 7 || row == texts.size();
        QCOMPARE(cellBackground(table, row) != inside, outside);
    }

    // Without limits nothing is marked or drawn.
    onNextModal("LimitsDialog", [](QWidget *modal) {
        auto *dialog = qobject_cast<LimitsDialog *>(modal);
        dialog->upperField()->clear();
        dialog->lowerField()->clear();
        dialog->hysteresisField()->clear();
        dialog->accept();
    });
    window.findChild<QAction *>(QStringLiteral("actionLimits"))->trigger();
    QVERIFY(chart->limitLines().isEmpty());
    // Row 1 was marked when its reading came in; clearing the limits must unmark rows already in
    // the table, not just later ones.
    QCOMPARE(cellBackground(table, 1), inside);
}

// Each row gives the three texts as typed and whether they form usable limits. An empty text means
// that the field is not set, which is allowed for any of the three.
void tst_Instrument::limitsDialogRefusesWhatIsNoLimit_data()
{
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("hysteresis");
    QTest::addColumn<bool>("valid");
    QTest::newRow("both in one unit") << "5.1V"
                                      << "4.9V"
                                      << "10mV" << true;
    // Without a unit a limit is still valid.
    QTest::newRow("no unit") << "5.1"
                             << ""
                             << "" << true;
    QTest::newRow("only a lower limit") << ""
                                        << "-2mA"
                                        << "" << true;
    // Each text is a valid quantity by itself; it is the mix of volts and amperes that must be
    // refused. The next row checks the same for the hysteresis.
    QTest::newRow("two units") << "5.1V"
                               << "4mA"
                               << "" << false;
    QTest::newRow("hysteresis in another unit") << "5.1V"
                                                << ""
                                                << "1mA" << false;
    QTest::newRow("lower above upper") << "4V"
                                       << "5V"
                                       << "" << false;
    QTest::newRow("not a number") << "five"
                                  << ""
                                  << "" << false;
    QTest::newRow("negative hysteresis") << "5V"
                                         << ""
                                         << "-1mV" << false;
}

// Calls the parser without opening a dialog. The second compare ties the reason to the result: a
// refusal must explain itself, and accepted limits must leave the reason empty.
void tst_Instrument::limitsDialogRefusesWhatIsNoLimit()
{
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(QString, hysteresis);
    QFETCH(bool, valid);
    Limits limits;
    QString reason;
    QCOMPARE(LimitsDialog::parse(upper, lower, hysteresis, &limits, &reason), valid);
    QCOMPARE(reason.isEmpty(), valid);
}

// Copying works on whole rows, whatever part of them is selected. The expected texts keep "12.00"
// and "-0.003" as the meter showed them, so copying must not format the numbers anew.
void tst_Instrument::copyAfterSelectAllGivesEveryRow()
{
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char *text : {"1.250", "-0.003", "12.00"})
        emitReading(text);
    auto *table = window.findChild<QTableView *>(QStringLiteral("tv"));
    table->setFocus();
    // Emptied first, so that text left by an earlier copy cannot satisfy the compare.
    QApplication::clipboard()->clear();
    // One cell selected: still whole rows, with the header.
    table->selectionModel()->select(table->model()->index(1, 4), QItemSelectionModel::Select);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    const QString header = "No.\tDate/Time\tFunction\tRange\tValue\tUnit\n";
    QCOMPARE(QApplication::clipboard()->text(),
             header + "2\t2026-12-17 08:30:00\tDC V\t6V\t-0.003\tV\n");

    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), header +
                                                    "1\t2026-12-17 08:30:00\tDC V\t6V\t1.250\tV\n"
                                                    "2\t2026-12-17 08:30:00\tDC V\t6V\t-0.003\tV\n"
                                                    "3\t2026-12-17 08:30:00\tDC V\t6V\t12.00\tV\n");
}

// Checks the keys of the actions, then that the buttons in the tool bars can be reached with Tab,
// and last that one key both starts and stops recording.
void tst_Instrument::shortcutsAndSpace()
{
    Widget window;
    window.show();
    window.activateWindow();
    // Waits for an active window, not just an exposed one, because keyboard focus and shortcuts
    // depend on activation.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QList<QPair<const char *, QKeySequence>> keys = {
        {"actionImport", QKeySequence("Ctrl+O")}, {"actionExport", QKeySequence("Ctrl+E")},
        {"actionPrint", QKeySequence("Ctrl+P")},  {"actionSaveImage", QKeySequence("Ctrl+S")},
        {"actionDelete", QKeySequence("Del")},    {"actionManual", QKeySequence("F1")},
        {"actionClose", QKeySequence("Ctrl+Q")}};
    for (const auto &key : keys)
        QCOMPARE(window.findChild<QAction *>(key.first)->shortcut(), key.second);
    // The two "Manual" buttons say what each does.
    QVERIFY(window.findChild<QAction *>("actionManual")->toolTip() !=
            window.findChild<QAction *>("actionRangeManual")->toolTip());
    for (QToolBar *bar : window.findChildren<QToolBar *>()) {
        for (QToolButton *button : bar->findChildren<QToolButton *>())
            QVERIFY(button->focusPolicy() & Qt::TabFocus);
    }

    // Space starts and stops recording.
    QAction *start = window.findChild<QAction *>("actionStart");
    QAction *stop = window.findChild<QAction *>("actionStop");
    // No meter is connected in this test, so the two actions are put by hand into the state before
    // recording. Space is then expected to trigger whichever of them is enabled.
    start->setEnabled(true);
    stop->setEnabled(false);
    QSignalSpy started(start, &QAction::triggered);
    QSignalSpy stopped(stop, &QAction::triggered);
    auto *table = window.findChild<QTableView *>(QStringLiteral("tv"));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(started.count(), 1);
    // The second Space depends on this: starting must have enabled the stop action, or the key
    // would have nothing to stop.
    QVERIFY(stop->isEnabled());
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!stop->isEnabled());
}

void tst_Instrument::saveDialogSuggestsAFolderAndName()
{
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    emitReading("1.000");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString suggested;
    QString folder;
    // Notes what the dialog offers before the handler changes or closes it. The name field is
    // found by the object name it has in Qt's own file dialog, so the test needs that dialog and
    // not the platform's.
    auto look = [&](QWidget *modal) {
        auto *dialog = static_cast<QFileDialog *>(modal);
        suggested = dialog->findChild<QLineEdit *>("fileNameEdit")->text();
        folder = dialog->directory().absolutePath();
    };
    onNextModal("QFileDialog", [&](QWidget *modal) {
        look(modal);
        // A full path in the name field selects folder and file in one step. The suffix differs
        // from the suggested .jpg, and the file must appear under the name typed.
        modal->findChild<QLineEdit *>("fileNameEdit")->setText(dir.filePath("chart.png"));
        static_cast<QDialog *>(modal)->accept();
    });
    window.findChild<QAction *>("actionSaveImage")->trigger();
    // The meter and the minute, with the dialog's suffix.
    QVERIFY2(QRegularExpression("^DV215340 \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d\\.jpg$")
                 .match(suggested)
                 .hasMatch(),
             qPrintable(suggested));
    QVERIFY(QFile::exists(dir.filePath("chart.png")));

    // The next dialog, the workbook's, starts where the image went.
    onNextModal("QFileDialog", [&](QWidget *modal) {
        look(modal);
        static_cast<QDialog *>(modal)->reject();
    });
    window.findChild<QAction *>("actionExport")->trigger();
    // By now look() has run for the second dialog and overwritten both strings, so these checks
    // concern the export alone.
    QCOMPARE(folder, QDir(dir.path()).absolutePath());
    QVERIFY2(suggested.endsWith(".xls"), qPrintable(suggested));
}

// Exports a mixed recording, deletes it and opens the file again, comparing the text of the cells
// before and after. The readings include a negative one, trailing zeros, a prefixed unit and an
// overload, where a plain number would lose something.
void tst_Instrument::csvExportImportsBackEveryCell()
{
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char *text : {"1.250", "-0.003", "12.00"})
        emitReading(text);
    DmmData *milli = reading("125.3");
    milli->setUnit("mV");
    // The text says 125.3 in mV while the value is in volts, so the file has to bring back the
    // shown text and unit as well as the number.
    milli->setValue(0.1253);
    fake()->emitDisplay(milli);
    emitOverload();
    auto *table = window.findChild<QTableView *>(QStringLiteral("tv"));
    auto cells = [table] {
        QStringList all;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            for (int column = 0; column < table->model()->columnCount(); ++column)
                all << table->model()->index(row, column).data().toString();
        }
        return all;
    };
    const QStringList before = cells();
    // Three plain readings, the millivolt one and the overload make 5 rows of 6 columns, 30 cells.
    QCOMPARE(before.size(), 5 * 6);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The CSV filter turns the suggested name into a .csv one; typed without a suffix, the
    // name gets the filter's.
    onNextModal("QFileDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<QFileDialog *>(modal);
        dialog->selectNameFilter("CSV file (*.csv)");
        // selectNameFilter() does not emit this signal, which Qt sends when a user picks a filter,
        // so the test emits it to have the suggested name changed.
        emit dialog->filterSelected("CSV file (*.csv)");
        QVERIFY(dialog->findChild<QLineEdit *>("fileNameEdit")->text().endsWith(".csv"));
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText(dir.filePath("run"));
        static_cast<QDialog *>(modal)->accept();
    });
    QString question;
    // The export is followed by a question, which is answered with No; waiting for its text below
    // shows that it was asked.
    answerNextMessageBox(&question, QMessageBox::No);
    window.findChild<QAction *>("actionExport")->trigger();
    QTRY_VERIFY(!question.isEmpty());
    const QString fileName = dir.filePath("run.csv");
    QVERIFY(QFile::exists(fileName));
    QVERIFY(contents(fileName).startsWith("time,"));

    // Deleted, then opened again: the same cells.
    QString deleteQuestion;
    answerNextMessageBox(&deleteQuestion, QMessageBox::Yes);
    window.findChild<QAction *>("actionDelete")->trigger();
    // The table must be empty first, or rows that were never deleted could pass for imported ones.
    QCOMPARE(table->model()->rowCount(), 0);
    window.openRecording(fileName);
    QTRY_COMPARE(table->model()->rowCount(), 5);
    QCOMPARE(cells(), before);
}

// Compares the window's chart pixel by pixel with a bare DMMChart of the same size, settings and
// points. Any change to how the window sets up its chart has to be repeated here, or the pictures
// differ.
void tst_Instrument::chartUnchangedUntilAnAdditionIsUsed()
{
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList texts = {"5.012", "4.998", "5.020", "-0.5", "3.3"};
    for (const QString &text : texts)
        emitReading(text);
    auto *chart = window.findChild<DMMChart *>(QStringLiteral("chart"));

    // A chart without any of the window's additions, set up and fed as the window does.
    DMMChart bare;
    bare.setLeftMargin(88);
    bare.setBottomMargin(66);
    bare.setYTitle(QStringLiteral("Value"));
    bare.setXTitle(QStringLiteral("Date/Time"));
    bare.setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    bare.setDecimals(2);
    bare.resize(chart->size());
    for (const QString &text : texts) {
        DmmData *data = reading(text);
        // The point is built from the reading's fields, so the reading can be deleted right after.
        bare.appendPoint(new ChartPoint(data->value(), data->valueText(), data->dateTime(),
                                        data->function(), data->unit()),
                         0);
        delete data;
    }
    bare.setAutoPrefix(chart->autoPrefix());
    bare.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bare));
    auto picture = [](DMMChart *of) {
        // Both pictures get one pixel format, because images in different formats do not compare
        // equal.
        return of->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = picture(chart);
    QCOMPARE(before, picture(&bare));

    // Used and undone: the same picture again.
    onNextModal("LimitsDialog", [](QWidget *modal) {
        auto *dialog = qobject_cast<LimitsDialog *>(modal);
        dialog->upperField()->setText("5.01V");
        dialog->accept();
    });
    window.findChild<QAction *>(QStringLiteral("actionLimits"))->trigger();
    QAction *fit = window.findChild<QAction *>(QStringLiteral("actionFitValues"));
    fit->trigger();
    // Proves that the limit and the fitted axis really changed the picture; without it, undoing
    // them would show nothing.
    QVERIFY(picture(chart) != before);
    fit->trigger();
    onNextModal("LimitsDialog", [](QWidget *modal) {
        auto *dialog = qobject_cast<LimitsDialog *>(modal);
        dialog->upperField()->clear();
        dialog->accept();
    });
    window.findChild<QAction *>(QStringLiteral("actionLimits"))->trigger();
    // The window may have laid its docks out anew meanwhile.
    bare.resize(chart->size());
    // Compared with the bare chart and not with the earlier picture, whose size may no longer fit.
    QCOMPARE(picture(chart), picture(&bare));
}

QTEST_MAIN(tst_Instrument)
#include "tst_Instrument.moc"
