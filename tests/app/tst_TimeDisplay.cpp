// SPDX-License-Identifier: GPL-3.0-or-later
// The window's times: the chart's "Time axis" toggle, and Options "Show milliseconds" (the table
// and the chart's hover show them, the exports keep whole seconds, the choice is kept).
#include "ChartLine.h"
#include "DMMChart.h"
#include "DataModel.h"
#include "DmmData.h"
#include "FakeMeterControl.h"
#include "OptionDialog.h"
#include "SettingsReader.h"
#include "TestSupport.h"
#include "TimeStampDelegate.h"
#include "Widget.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

class tst_TimeDisplay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void timeAxisToggleInTheChartMenu();
    void tableAndHoverShowMillisecondsAndTheChoiceIsKept();
};

namespace {

// Readings a quarter of a second apart.
void emitQuarterSeconds(int count)
{
    for (int i = 0; i < count; ++i) {
        DmmData *data = reading(QStringLiteral("5.01"));
        data->setDateTime(data->dateTime().addMSecs(250 * i));
        fake()->emitDisplay(data);
    }
}

// Ticks or clears "Show milliseconds" in the Options dialog and accepts it; returns the state
// the dialog opened with.
bool chooseMilliseconds(Widget &window, bool on)
{
    bool before = false;
    bool seen = false;
    onNextModal("OptionDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<OptionDialog *>(modal);
        seen = true;
        before = dialog->chkShowMilliseconds->isChecked();
        dialog->chkShowMilliseconds->setChecked(on);
        dialog->btnOk->click();
    });
    window.findChild<QAction *>("actionOption")->trigger();
    [&] { QVERIFY(seen); }();
    return before;
}

TimeStampDelegate *timeDelegate(QTableView *table)
{
    return qobject_cast<TimeStampDelegate *>(table->itemDelegateForColumn(DataModel::TimeColumn));
}

QString shownTime(QTableView *table, int row)
{
    return timeDelegate(table)->shownText(table->model()->index(row, DataModel::TimeColumn));
}

QString savedSetting(const QString &name)
{
    QString value = QStringLiteral("<absent>");
    SettingsReader::readFile([&](const QString &key, const QString &text) {
        if (key == name)
            value = text;
        return false;
    });
    return value;
}

} // namespace

void tst_TimeDisplay::init()
{
    QVERIFY(fake());
    fake()->reset();
    QFile::remove(SettingsReader::filePath());
}

void tst_TimeDisplay::cleanup()
{
    init();
}

void tst_TimeDisplay::timeAxisToggleInTheChartMenu()
{
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *chart = window.findChild<DMMChart *>(QStringLiteral("chart"));
    emitQuarterSeconds(6);
    QTRY_COMPARE(chart->lines().first()->pointCount(), 6);
    QAction *toggle = nullptr;
    for (QAction *action : chart->actions()) {
        if (action->objectName() == QLatin1String("actionTimeAxis"))
            toggle = action;
    }
    QVERIFY(toggle);
    QCOMPARE(toggle->text(), QStringLiteral("Time axis"));
    // Off by default: points by their number.
    QVERIFY(toggle->isCheckable() && !toggle->isChecked());
    QVERIFY(!chart->timePlacement());
    const QImage byNumber = chart->grab().toImage();

    toggle->trigger();
    QVERIFY(chart->timeAxis());
    const QImage byTime = chart->grab().toImage();
    QVERIFY(byTime != byNumber);
    QCOMPARE(chart->timePlacement()->span(), qint64(1250));
    // The image written is the one composed for the screen.
    const QImage shown = chart->indicatorLayer().toImage();
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("chart.png"));
    QVERIFY(chart->saveImage(fileName));
    QCOMPARE(QImage(fileName).convertToFormat(shown.format()), shown);

    toggle->trigger();
    QCOMPARE(chart->grab().toImage(), byNumber);
}

void tst_TimeDisplay::tableAndHoverShowMillisecondsAndTheChoiceIsKept()
{
    {
        Widget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *table = window.findChild<QTableView *>(QStringLiteral("tv"));
        auto *chart = window.findChild<DMMChart *>(QStringLiteral("chart"));
        emitQuarterSeconds(4);
        QTRY_COMPARE(table->model()->rowCount(), 4);

        // By default whole seconds, as always.
        QVERIFY(timeDelegate(table));
        QCOMPARE(shownTime(table, 1), QStringLiteral("2026-12-17 08:30:00"));
        const int secondsWidth = table->columnWidth(DataModel::TimeColumn);

        QCOMPARE(chooseMilliseconds(window, true), false);
        QCOMPARE(shownTime(table, 1), QStringLiteral("2026-12-17 08:30:00.250"));
        QCOMPARE(shownTime(table, 3), QStringLiteral("2026-12-17 08:30:00.750"));
        // The whole stamp fits its column.
        QVERIFY(table->columnWidth(DataModel::TimeColumn) >
                table->fontMetrics().horizontalAdvance(shownTime(table, 3)));
        // What the exports read keeps whole seconds.
        QCOMPARE(table->model()->index(3, DataModel::TimeColumn).data().toString(),
                 QStringLiteral("2026-12-17 08:30:00"));

        // The hover: the description beside the cursor carries the milliseconds.
        chart->grab();
        const QPoint onPoint =
            chart->plotRect().topLeft() + QPoint(chart->lines().first()->pixelOffsetAt(2), 50);
        QMouseEvent move(QEvent::MouseMove, onPoint, chart->mapToGlobal(onPoint), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &move);
        QCOMPARE(chart->cursorIndex(), 2);
        const QImage withMilliseconds = chart->grab().toImage();
        QCOMPARE(chooseMilliseconds(window, false), true);
        QCOMPARE(shownTime(table, 1), QStringLiteral("2026-12-17 08:30:00"));
        QCOMPARE(table->columnWidth(DataModel::TimeColumn), secondsWidth);
        QVERIFY(chart->grab().toImage() != withMilliseconds);

        // Off is not written: the file stays as it always was.
        window.close();
        QCOMPARE(savedSetting(QStringLiteral("ShowMilliseconds")), QStringLiteral("<absent>"));
    }
    {
        Widget window;
        chooseMilliseconds(window, true);
        window.close();
        QCOMPARE(savedSetting(QStringLiteral("ShowMilliseconds")), QStringLiteral("1"));
    }
    // Restored at the next start.
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *table = window.findChild<QTableView *>(QStringLiteral("tv"));
    emitQuarterSeconds(2);
    QTRY_COMPARE(table->model()->rowCount(), 2);
    QCOMPARE(shownTime(table, 1), QStringLiteral("2026-12-17 08:30:00.250"));
    QCOMPARE(chooseMilliseconds(window, true), true);
}

QTEST_MAIN(tst_TimeDisplay)
#include "tst_TimeDisplay.moc"
