// SPDX-License-Identifier: GPL-3.0-or-later
// Readings through the window: the LCD panel, what is recorded, and where it is plotted.
#include "ChartLine.h"
#include "DMMChart.h"
#include "DmmData.h"
#include "FakeMeterControl.h"
#include "IMyDmm.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <thread>

namespace {

// The number shifted above the low byte is the one the mode column of lcdFields_data uses, so 6 <<
// 8 (1536) is looked up there as 6. The three modes with 1 as second argument that lcdFields shows
// are the ones it expects without AUTO.
const DmmMode ohms(6 << 8, 6, QStringLiteral("OHM"));
const DmmMode continuity(7 << 8, 1, QStringLiteral("CONT"));
const DmmMode diode(8 << 8, 1, QStringLiteral("DIODE"));
const DmmMode fixedRange(20 << 8, 1, QStringLiteral("TEMP"));
const DmmMode dual(25 << 8, 2, QStringLiteral("ACDC"));

// The window keeps the last function for the whole run, so every test starts its own.
int functionSerial = 0;

// Counts up before use, so the first name is F1 and no two calls agree. A test that sends several
// readings of one function must keep the result, because a second call would start another
// recording.
QString freshFunction()
{
    return QStringLiteral("F%1").arg(++functionSerial);
}

// The fake's root object seen through the IMyDmm interface. A setting also reaches a window that
// is already open: samplePointLimit and prefixOnlyFromRecordedReadings change theirs halfway.
IMyDmm *options()
{
    return qobject_cast<IMyDmm *>(fakeRoot());
}

} // namespace

// Each test opens a window of its own, sends it readings through the fake meter and reads the
// result from child widgets found by object name. Limits and skipping are set through options(),
// mostly before the window is created. The static helpers fetch the table, the charts and the
// labels from the window they are given. Function names come from freshFunction() where a test
// must not continue the recording of an earlier one.
class tst_Recording : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void lcdFields_data();
    void lcdFields();
    void batteryFollowsEachReading();
    void samplePointLimit();
    void nothingRecordedWithZeroPoints();
    void skipRepeatedTexts();
    void dualDisplayRouting();
    void deleteAsksFirst();
    void startAndStop();
    void prefixOnlyFromRecordedReadings();
    void burstInOneTurn_data();
    void burstInOneTurn();

private:
    // Column 0 of this model holds the reading's number, column 2 its function and column 4 its
    // text.
    static QAbstractItemModel *table(Widget &window)
    {
        return window.findChild<QTableView *>("tv")->model();
    }
    // Counts the chart's first line alone. That line has to exist even before anything is
    // recorded, as nothingRecordedWithZeroPoints asks for its count and expects 0.
    static int points(Widget &window, const char *chart)
    {
        return window.findChild<DMMChart *>(chart)->lines().first()->pointCount();
    }
    static QString text(Widget &window, const char *label)
    {
        return window.findChild<QLabel *>(label)->text();
    }
};

// Qt Test calls this before every test function and again before each data row, so no option set
// by one test reaches the next.
void tst_Recording::init()
{
    fake()->reset();
}

void tst_Recording::lcdFields_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("manualRange");
    QTest::addColumn<QString>("bottomFlag");
    QTest::addColumn<QString>("autoText");
    QTest::addColumn<bool>("symbol");
    // The bottom flag wins over ALT, the alternative lcdFields sets on every row; ALT shows when
    // the flag is empty.
    QTest::addColumn<QString>("lastBottomField");

    QTest::newRow("plain function") << 3 << false << ""
                                    << "AUTO" << false << "ALT";
    QTest::newRow("manual range") << 3 << true << ""
                                  << "" << false << "ALT";
    QTest::newRow("continuity") << 7 << false << ""
                                << "" << true << "ALT";
    QTest::newRow("diode") << 8 << false << "MAX"
                           << "" << true << "MAX";
    // Three blanks count as no flag, so ALT is expected just as for an empty text.
    QTest::newRow("no auto range") << 20 << false << "   "
                                   << "" << false << "ALT";
    // Blanks matter only for deciding whether there is a text: " MIN " counts as one and is shown
    // with its blanks untrimmed.
    QTest::newRow("blanks kept around text") << 6 << false << " MIN "
                                             << "AUTO" << false << " MIN ";
}

void tst_Recording::lcdFields()
{
    QFETCH(int, mode);
    QFETCH(bool, manualRange);
    QFETCH(QString, bottomFlag);
    QFETCH(QString, autoText);
    QFETCH(bool, symbol);
    QFETCH(QString, lastBottomField);

    Widget window;
    // A number missing here would give a null mode, so a new data row with another number needs an
    // entry too.
    const QMap<int, const DmmMode *> modes = {
        {3, &dcVolts}, {6, &ohms}, {7, &continuity}, {8, &diode}, {20, &fixedRange}};
    DmmData *data = reading("-12.34", "Voltage", modes.value(mode));
    data->setAcDc(QStringLiteral("DC"));
    data->setManualRange(manualRange);
    data->setBottomFlag(bottomFlag);
    data->setBottomFlagAlt("ALT");
    data->setHold(true);
    data->setRelative(true);
    // The checks follow without running the event loop, so the window must have handled the
    // reading when this call returns.
    fake()->emitDisplay(data);

    QCOMPARE(window.findChild<QLineEdit *>("lcdPrimary")->text(), QStringLiteral("-12.34"));
    QCOMPARE(text(window, "lcdUnit2"), QStringLiteral("V"));
    QCOMPARE(text(window, "lcdLeftFlag1"), QStringLiteral("Voltage"));
    QCOMPARE(text(window, "lcdLeftFlag2"), QStringLiteral("H"));
    QCOMPARE(text(window, "lcdLeftFlag3"), QStringLiteral("DC"));
    QCOMPARE(text(window, "lcdFlagBottom4"), QStringLiteral("Rel"));
    QCOMPARE(text(window, "lcdFlagBottom1"), autoText);
    QCOMPARE(text(window, "lcdFlagBottom5"), lastBottomField);
    // The tag selects the overload that returns the pixmap itself, not a pointer to it; a label
    // without a picture gives a null pixmap.
    QPixmap picture = window.findChild<QLabel *>("lcdFlagTop2")->pixmap(Qt::ReturnByValue);
    QCOMPARE(!picture.isNull(), symbol);
    if (symbol)
        QCOMPARE(picture.size(), QSize(16, 16));

    // The next reading overwrites every field, pictures included.
    emitReading("1.00", "Voltage");
    QCOMPARE(text(window, "lcdLeftFlag2"), QString());
    QCOMPARE(text(window, "lcdFlagBottom4"), QString());
    QCOMPARE(text(window, "lcdFlagBottom1"), QStringLiteral("AUTO"));
    picture = window.findChild<QLabel *>("lcdFlagTop2")->pixmap(Qt::ReturnByValue);
    QVERIFY(picture.isNull());
}

// The picture is in place from the start and only its visibility changes. The window has to be
// shown, since a child of a hidden window never counts as visible. Low, normal, low covers the
// change in both directions.
void tst_Recording::batteryFollowsEachReading()
{
    Widget window;
    window.show();
    auto *battery = window.findChild<QLabel *>("lcdFlagTop1");
    QCOMPARE(battery->pixmap(Qt::ReturnByValue).size(), QSize(16, 16));
    const QString function = freshFunction();
    for (bool low : {true, false, true}) {
        DmmData *data = reading("5.00", function);
        data->setLowBattery(low);
        fake()->emitDisplay(data);
        QCOMPARE(battery->isVisible(), low);
    }
}

void tst_Recording::samplePointLimit()
{
    options()->setSamplePoints(3);
    Widget window;
    const QString function = freshFunction();
    for (const char *value : {"1", "2", "3", "4", "5"})
        emitReading(value, function);
    QCOMPARE(table(window)->rowCount(), 3);
    QCOMPARE(points(window, "chart"), 3);
    // Past the limit the LCD still follows the meter: it shows the fifth reading while the table
    // and chart stop at the third.
    QCOMPARE(window.findChild<QLineEdit *>("lcdPrimary")->text(), QStringLiteral("5"));

    // A new function starts a new recording, numbered from 1 again.
    emitReading("6", freshFunction(), &ohms);
    QCOMPARE(table(window)->rowCount(), 1);
    QCOMPARE(table(window)->index(0, 0).data().toInt(), 1);
    QCOMPARE(table(window)->index(0, 4).data().toString(), QStringLiteral("6"));
    QCOMPARE(points(window, "chart"), 1);

    // Infinite overrides the limit of 3, which stays set.
    options()->setInfinite(true);
    // The function is read back from the first row, so these four readings continue the running
    // recording: 1 + 4 gives 5 rows.
    for (const char *value : {"7", "8", "9", "10"})
        emitReading(value, table(window)->index(0, 2).data().toString(), &ohms);
    QCOMPARE(table(window)->rowCount(), 5);
}

void tst_Recording::nothingRecordedWithZeroPoints()
{
    options()->setSamplePoints(0);
    Widget window;
    emitReading("1", freshFunction());
    // A null reading must be ignored: no row is added and the LCD keeps the "1" before it.
    fake()->emitDisplay(nullptr);
    QCOMPARE(table(window)->rowCount(), 0);
    QCOMPARE(points(window, "chart"), 0);
    QCOMPARE(window.findChild<QLineEdit *>("lcdPrimary")->text(), QStringLiteral("1"));
}

void tst_Recording::skipRepeatedTexts()
{
    options()->setSkipRepeat(true);
    Widget window;
    const QString function = freshFunction();
    // Only a text equal to the one recorded just before is skipped. The second "11" goes, the last
    // one stays because "12" came between: 11, 12, 11 make three rows.
    for (const char *value : {"11", "11", "12", "11"})
        emitReading(value, function);
    QCOMPARE(table(window)->rowCount(), 3);

    // The last recorded text outlives a deletion.
    QString question;
    // The answer has to be arranged before the action is triggered, because the question is
    // already over when trigger() returns.
    answerNextMessageBox(&question, QMessageBox::Yes);
    window.findChild<QAction *>("actionDelete")->trigger();
    QCOMPARE(table(window)->rowCount(), 0);
    // Still compared with the "11" recorded before the deletion, so the empty table stays empty
    // until a different text arrives.
    emitReading("11", function);
    QCOMPARE(table(window)->rowCount(), 0);
    emitReading("13", function);
    QCOMPARE(table(window)->rowCount(), 1);
}

void tst_Recording::dualDisplayRouting()
{
    options()->setInfinite(true);
    Widget window;
    window.show();
    auto *chart2 = window.findChild<DMMChart *>("chart2");
    emitReading("1", freshFunction());
    QVERIFY(!chart2->isVisible());

    // These five share one function and so form one recording, which replaces the single reading
    // before it. The coupling text decides the chart: two points go to the first and three to the
    // second, together the five table rows.
    for (const char *coupling : {"AC", "DC", "ac", "AC", ""}) {
        DmmData *data = reading("2", "Dual", &dual);
        data->setAcDc(coupling);
        fake()->emitDisplay(data);
    }
    QVERIFY(chart2->isVisible());
    QCOMPARE(table(window)->rowCount(), 5);
    QCOMPARE(points(window, "chart"), 2);
    QCOMPARE(points(window, "chart2"), 3);
    QVERIFY(!chart2->autoPrefix());

    // Leaving dual display hides the second chart and keeps its points.
    emitReading("3", freshFunction(), &ohms);
    QVERIFY(!chart2->isVisible());
    QCOMPARE(points(window, "chart2"), 3);
    QCOMPARE(points(window, "chart"), 1);
}

void tst_Recording::deleteAsksFirst()
{
    options()->setInfinite(true);
    Widget window;
    const QString function = freshFunction();
    for (const char *value : {"1", "2"})
        emitReading(value, function);

    QString question;
    // No must leave both the table and the chart as they were; the same question answered with Yes
    // then empties both.
    answerNextMessageBox(&question, QMessageBox::No);
    window.findChild<QAction *>("actionDelete")->trigger();
    QCOMPARE(question, QStringLiteral("Are you sure you want to delete this data?"));
    QCOMPARE(table(window)->rowCount(), 2);
    QCOMPARE(points(window, "chart"), 2);

    answerNextMessageBox(&question, QMessageBox::Yes);
    window.findChild<QAction *>("actionDelete")->trigger();
    QCOMPARE(table(window)->rowCount(), 0);
    QCOMPARE(points(window, "chart"), 0);
}

void tst_Recording::startAndStop()
{
    Widget window;
    auto *start = window.findChild<QAction *>("actionStart");
    auto *stop = window.findChild<QAction *>("actionStop");
    start->trigger();
    QVERIFY(!start->isEnabled() && stop->isEnabled());
    stop->trigger();
    // Without an open connection Stop leaves both actions disabled. After Connect and the fake's
    // opened signal, the same Start and Stop end with Start enabled again.
    QVERIFY(!start->isEnabled() && !stop->isEnabled());

    window.findChild<QAction *>("actionConnect")->trigger();
    fake()->emitOpened();
    start->trigger();
    stop->trigger();
    QVERIFY(start->isEnabled() && !stop->isEnabled());
}

void tst_Recording::prefixOnlyFromRecordedReadings()
{
    options()->setInfinite(true);
    Widget window;
    auto *chart = window.findChild<DMMChart *>("chart");
    emitReading("1000", freshFunction(), &ohms);
    QVERIFY(chart->autoPrefix());

    options()->setInfinite(false);
    options()->setSamplePoints(0);
    // With zero sample points this reading is shown but not recorded, so the chart keeps the
    // prefix setting of the ohms reading. The next one is recorded with the same default mode and
    // turns it off.
    emitReading("1", freshFunction());
    QVERIFY(chart->autoPrefix());

    options()->setInfinite(true);
    emitReading("2", freshFunction());
    QVERIFY(!chart->autoPrefix());
}

void tst_Recording::burstInOneTurn_data()
{
    QTest::addColumn<bool>("scrolledUp");

    QTest::newRow("table at the end") << false;
    QTest::newRow("user scrolled up to older rows") << true;
}

void tst_Recording::burstInOneTurn()
{
    QFETCH(bool, scrolledUp);

    options()->setInfinite(true);
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *view = window.findChild<QTableView *>("tv");
    const QString function = freshFunction();
    // A hundred rows give the scroll bar a range, so the view can really be away from the end. The
    // burst then starts at row 100, in the other case at row 0.
    if (scrolledUp) {
        for (int i = 0; i < 100; ++i)
            emitReading(QString::number(i), function);
        QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
        view->scrollToTop();
    }
    const int before = table(window)->rowCount();

    // Emitted from a thread of its own while this thread waits, so every reading is queued
    // before the window handles the first of them.
    constexpr int burst = 300;
    std::thread plugIn([&function] {
        for (int i = 0; i < burst; ++i) {
            DmmData *data = reading(QStringLiteral("%1.5").arg(i), function);
            // An object can be moved only from the thread it belongs to, so this happens here,
            // before the reading is handed over. The thread ends after the loop, and the reading
            // must belong to one that lives on.
            data->moveToThread(QCoreApplication::instance()->thread());
            fake()->emitDisplay(data);
        }
    });
    plugIn.join();
    // The queued readings are handled now, as the waiting macro runs the event loop.
    QTRY_COMPARE(table(window)->rowCount(), before + burst);

    // Nothing may be lost or swapped: with 100 earlier rows, row 100 shows "0.5" and row 399 shows
    // "299.5".
    for (int i = 0; i < burst; ++i)
        QCOMPARE(table(window)->index(before + i, 4).data().toString(),
                 QStringLiteral("%1.5").arg(i));
    QCOMPARE(points(window, "chart"), before + burst);
    QCOMPARE(window.findChild<QLineEdit *>("lcdPrimary")->text(),
             QStringLiteral("%1.5").arg(burst - 1));
    // The last row must touch the bottom of the view in both cases, also when the user had
    // scrolled up. It is waited for, since scrolling may follow the insertion.
    QTRY_COMPARE(view->rowAt(view->viewport()->height() - 1), before + burst - 1);
    QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
}

QTEST_MAIN(tst_Recording)
#include "tst_Recording.moc"
