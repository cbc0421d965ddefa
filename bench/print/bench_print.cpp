// SPDX-License-Identifier: GPL-3.0-or-later
// The print preview of a million recorded rows through the window's Print action: how soon it
// shows its first page, the longest the event loop waits meanwhile and while the user pages
// through, and the memory left behind once it is closed.
#include "DataModel.h"
#include "DmmData.h"
#include "TablePreviewDialog.h"
#include "TablePreviewView.h"
#include "Widget.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int Rows = 1000000;
// Jumps through the preview, each followed by a paint, as a user scrolling and paging would.
constexpr int Jumps = 200;

const DmmMode voltage(3 << 8, 5, QStringLiteral("DCV"));

void fill(DataModel *model, int rows)
{
    const QDateTime first(QDate(2026, 12, 17), QTime(9, 5, 7), Qt::UTC);
    for (int row = 0; row < rows; ++row) {
        auto *data = new DmmData(&voltage);
        data->setDateTime(first.addSecs(row));
        data->setFunction(QStringLiteral("DCV"));
        data->setRange(QStringLiteral("20V"));
        data->setValueText(QString::number(row * 0.001, 'f', 3));
        data->setUnit(QStringLiteral("V"));
        model->append(data);
    }
}

double currentRssMb()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    return status.readAll().split(' ').value(1).toDouble() * ::sysconf(_SC_PAGESIZE) /
           (1024.0 * 1024.0);
}

// Lets deferred deletions and pending paints run, then hands freed memory back.
double settledRssMb()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    malloc_trim(0);
    return currentRssMb();
}

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted &&
            qobject_cast<TablePreviewView *>(watched->parent())) {
            painted = true;
            // After the paint event itself.
            QTimer::singleShot(0, [this] { atMs = clock->elapsed(); });
        }
        return QObject::eventFilter(watched, event);
    }
    QElapsedTimer *clock = nullptr;
    bool painted = false;
    qint64 atMs = -1;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window's journals stay the benchmark's own.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));

    Widget window;
    window.show();
    auto *model = qobject_cast<DataModel *>(window.findChild<QTableView *>()->model());
    if (!model) {
        std::printf("error: the window has no record table\n");
        return 1;
    }
    fill(model, Rows);
    const double before = settledRssMb();

    QElapsedTimer clock;
    qint64 lastTurn = -1;
    qint64 longest = 0;
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTurn >= 0)
            longest = qMax(longest, now - lastTurn);
        lastTurn = now;
    });

    FirstPaint firstPaint;
    firstPaint.clock = &clock;
    app.installEventFilter(&firstPaint);
    int pages = 0;
    int jumps = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TablePreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        TablePreviewView *view = dialog->view();
        if (firstPaint.atMs < 0)
            return;
        pages = view->pageCount();
        if (jumps < Jumps) {
            // Pages spread over the whole table, then the last one.
            const int page = jumps + 1 == Jumps ? pages - 1 : int(qint64(pages) * jumps / Jumps);
            view->setCurrentPage(page);
            ++jumps;
            return;
        }
        dialog->reject();
    });
    user.start(10);
    clock.start();
    turns.start(1);
    window.findChild<QAction *>(QStringLiteral("actionPrint"))->trigger();
    turns.stop();
    user.stop();
    const double after = settledRssMb();

    if (firstPaint.atMs < 0 || jumps < Jumps) {
        std::printf("error: the preview did not show its pages\n");
        return 1;
    }
    std::printf("preview_rows: %d\n", Rows);
    std::printf("preview_pages_1m: %d\n", pages);
    std::printf("preview_open_ms_1m: %lld\n", firstPaint.atMs);
    std::printf("ui_block_ms_max: %.0f\n", longest / 1e6);
    std::printf("rss_before_preview_mb: %.1f\n", before);
    std::printf("rss_after_preview_mb_delta: %.1f\n", after - before);
    return 0;
}
