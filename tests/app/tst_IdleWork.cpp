// SPDX-License-Identifier: GPL-3.0-or-later
// The work a reading costs the window: what it repaints, and that nothing runs between readings.
#include "DMMChart.h"
#include "FakeMeterControl.h"
#include "IMyDmm.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAbstractItemModel>
#include <QDockWidget>
#include <QHeaderView>
#include <QPaintEvent>
#include <QScreen>
#include <QTableView>
#include <QtTest>

namespace {

// Paint events and timer events anywhere in the application while it is installed.
struct EventLog : QObject
{
    struct Paint
    {
        QObject *receiver;
        QRect bounds;
    };
    QVector<Paint> paints;
    QStringList timers;

    EventLog() { qApp->installEventFilter(this); }
    ~EventLog() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            paints.append({receiver, static_cast<QPaintEvent *>(event)->region().boundingRect()});
        if (event->type() == QEvent::Timer)
            timers << QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ') +
                          receiver->objectName();
        return false;
    }
    int paintsOf(const QObject *receiver) const
    {
        return int(std::count_if(paints.cbegin(), paints.cend(),
                                 [receiver](const Paint &p) { return p.receiver == receiver; }));
    }
};

IMyDmm *options()
{
    return qobject_cast<IMyDmm *>(fakeRoot());
}

} // namespace

class tst_IdleWork : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readingRepaintsWhatChanged_data();
    void readingRepaintsWhatChanged();
    void noTimerBetweenReadings();
    void statisticsFitWhenShown();

private:
    // Readings one per turn of the event loop, each handled and painted before the next.
    static void record(Widget &window, int count, int *serial);
};

void tst_IdleWork::init()
{
    fake()->reset();
    options()->setInfinite(true);
    options()->setSkipRepeat(false);
}

void tst_IdleWork::record(Widget &window, int count, int *serial)
{
    QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();
    auto *chart = window.findChild<DMMChart *>("chart");
    for (int i = 0; i < count; ++i) {
        EventLog log;
        const int rows = table->rowCount();
        emitReading(QStringLiteral("%1.25").arg(++*serial % 7));
        QTRY_COMPARE(table->rowCount(), rows + 1);
        QTRY_VERIFY(log.paintsOf(chart) > 0);
    }
}

void tst_IdleWork::readingRepaintsWhatChanged_data()
{
    QTest::addColumn<int>("alreadyShown");
    // The rows still fit the table, or the table scrolls with each reading.
    QTest::newRow("table filling") << 2;
    QTest::newRow("table scrolling") << 200;
}

void tst_IdleWork::readingRepaintsWhatChanged()
{
    QFETCH(int, alreadyShown);
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *view = window.findChild<QTableView *>("tv");
    auto *chart = window.findChild<DMMChart *>("chart");
    int serial = 0;
    record(window, alreadyShown, &serial);
    QTest::qWait(100);

    constexpr int readings = 30;
    EventLog log;
    record(window, readings, &serial);
    QTest::qWait(100);

    // One chart paint per reading, and a little slack for the layout's first settling.
    QVERIFY2(log.paintsOf(chart) <= readings + 2, qPrintable(QString::number(log.paintsOf(chart))));
    // The table paints its new row, never its whole viewport: only when the scroll bars
    // appear and the viewport shrinks is all of it painted.
    const int rowHeight = view->verticalHeader()->defaultSectionSize();
    // The window fits the screen: the table shows a handful of rows.
    QVERIFY(view->viewport()->height() >= 4 * rowHeight);
    int tablePaints = 0;
    QList<int> wholeTable;
    const QRect chartArea(chart->mapTo(&window, QPoint(0, 0)), chart->size());
    for (const EventLog::Paint &paint : qAsConst(log.paints)) {
        if (paint.receiver == view->viewport()) {
            ++tablePaints;
            if (paint.bounds.height() > rowHeight + 2)
                wholeTable << paint.bounds.height();
        }
        // The chart covers its area: the window behind it is not painted for a reading.
        if (paint.receiver == &window)
            QVERIFY(!paint.bounds.intersects(chartArea));
        // Nor, once the table scrolls, are the window and the docks behind the LCD panel and
        // the table's scroll bar.
        if (alreadyShown > readings)
            QVERIFY2(paint.receiver != &window && !qobject_cast<QDockWidget *>(paint.receiver),
                     paint.receiver->objectName().toLatin1());
    }
    QVERIFY(tablePaints <= readings + 2);
    QVERIFY2(wholeTable.size() <= (alreadyShown < readings ? 2 : 0),
             qPrintable(QStringLiteral("%1 paints of more than a row of %2 pixels")
                            .arg(wholeTable.size())
                            .arg(rowHeight)));

    // What is on the screen is what a full repaint draws: no row is left out or stale.
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
    const QRect tableArea(view->viewport()->mapTo(&window, QPoint(0, 0)), view->viewport()->size());
    const QImage fresh = view->viewport()->grab().toImage().convertToFormat(shown.format());
    QCOMPARE(shown.copy(tableArea), fresh);
    QCOMPARE(view->rowAt(view->viewport()->height() - 1), view->model()->rowCount() - 1);
    // The row header measures one row as the toolkit's measures many.
    QCOMPARE(view->verticalHeader()->sizeHint(), view->verticalHeader()->QHeaderView::sizeHint());
}

void tst_IdleWork::noTimerBetweenReadings()
{
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int serial = 0;
    record(window, 50, &serial);
    // What the last reading started has ended.
    QTest::qWait(500);

    EventLog log;
    QTest::qWait(2000);
    QVERIFY2(log.timers.isEmpty(), qPrintable(log.timers.join(QStringLiteral(", "))));
    QVERIFY2(log.paints.isEmpty(), qPrintable(QString::number(log.paints.size())));
}

// The hidden dock's rows are not refitted per reading; shown, they fit what it shows.
void tst_IdleWork::statisticsFitWhenShown()
{
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("dwStatistics"));
    auto *view = window.findChild<QTableView *>(QStringLiteral("tvStatistics"));
    dock->hide();
    int serial = 0;
    record(window, 5, &serial);
    // Long texts that need more room than a default row where they wrap.
    QFont large = view->font();
    large.setPointSize(large.pointSize() * 3);
    view->setFont(large);
    record(window, 5, &serial);

    dock->show();
    QTRY_VERIFY(view->isVisible());
    QHeaderView *rows = view->verticalHeader();
    QCOMPARE(rows->sectionResizeMode(0), QHeaderView::ResizeToContents);
    QVector<int> shown;
    for (int row = 0; row < rows->count(); ++row)
        shown << rows->sectionSize(row);
    rows->resizeSections(QHeaderView::ResizeToContents);
    for (int row = 0; row < rows->count(); ++row)
        QCOMPARE(rows->sectionSize(row), shown.at(row));
    QVERIFY(shown.first() > rows->defaultSectionSize());
}

QTEST_MAIN(tst_IdleWork)
#include "tst_IdleWork.moc"
