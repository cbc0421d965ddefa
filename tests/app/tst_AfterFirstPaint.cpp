// SPDX-License-Identifier: GPL-3.0-or-later
// Work held back until the window has been painted once: after the paint, once, and also for a
// window that is never painted.
#include "AfterFirstPaint.h"

#include <QPointer>
#include <QWidget>
#include <QtTest>

namespace {

class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

} // namespace

class tst_AfterFirstPaint : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceAfterThePaint_data();
    void runsOnceAfterThePaint();
};

void tst_AfterFirstPaint::runsOnceAfterThePaint_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("never shown") << false;
}

void tst_AfterFirstPaint::runsOnceAfterThePaint()
{
    QFETCH(bool, shown);

    QWidget window;
    PaintWatch watch;
    window.installEventFilter(&watch);
    int runs = 0;
    int paintsSeen = -1;
    AfterFirstPaint::run(&window, [&] {
        ++runs;
        paintsSeen = watch.paints;
    });
    QCOMPARE(runs, 0);
    if (shown) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QTRY_COMPARE(runs, 1);
    QCOMPARE(paintsSeen > 0, shown);
    // Further paints run nothing more, and the helper is gone.
    window.update();
    QTest::qWait(50);
    QCOMPARE(runs, 1);
    QTRY_VERIFY(!window.findChild<AfterFirstPaint *>());
}

QTEST_MAIN(tst_AfterFirstPaint)
#include "tst_AfterFirstPaint.moc"
