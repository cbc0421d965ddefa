// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark: the main window recording a million distinct readings that the scripted plug-in
// emits from a thread of its own, as a meter plug-in does: readings per second, how the cost
// per reading grows with the table, and the heap each recorded reading keeps; then the same
// with every reading journaled to disk; then ten million readings, for the resident memory a
// reading costs the whole process in a long recording.
#include "DmmData.h"
#include "DmmMode.h"
#include "FakeMeterControl.h"
#include "IMyDmm.h"
#include "JournalFile.h"
#include "JournalFolder.h"
#include "RecordingJournal.h"
#include "Widget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPluginLoader>
#include <QSemaphore>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <malloc.h>
#include <pthread.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

// Readings the plug-in may be ahead of the window, so that the window is what is measured.
constexpr int readingsInFlight = 2000;

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The plug-in's side: distinct readings of a random walk, one second apart, each built on this
// thread and handed to the user-interface thread, with constant texts shared as the real
// plug-in shares them.
void produce(FakeMeterControl *meter, QSemaphore *credits, int count, QThread *uiThread)
{
    // Named, so that a profile tells the plug-in's work from the window's.
    pthread_setname_np(pthread_self(), "meter");
    static const DmmMode dcVolts(3 << 8, 5, QStringLiteral("DCV"));
    const QString function = QStringLiteral("DCV");
    const QString range = QStringLiteral("20V");
    const QString unit = QStringLiteral("V");
    const QString coupling = QStringLiteral("DC");
    const qint64 start = QDateTime(QDate(2026, 12, 17), QTime(0, 0)).toMSecsSinceEpoch();
    std::mt19937 random(42);
    std::normal_distribution<double> step(0.0, 0.01);
    double value = 5.0;
    for (int i = 0; i < count; ++i) {
        credits->acquire();
        value += step(random);
        auto *data = new DmmData(&dcVolts);
        data->moveToThread(uiThread);
        data->setDateTime(QDateTime::fromMSecsSinceEpoch(start + qint64(i) * 1000));
        data->setValueText(QString::number(value, 'f', 4));
        data->setValue(data->valueText().toDouble());
        data->setFunction(function);
        data->setRange(range);
        data->setUnit(unit);
        data->setAcDc(coupling);
        meter->emitDisplay(data);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A smaller run for a profiler: bench_acquisition <rows> [<rows of the long run>, 0: none].
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int longRows = argc > 2 ? QByteArray(argv[2]).toInt() : 10000000;
    if (rows < 10000 || (longRows != 0 && longRows < 10000)) {
        std::fprintf(stderr, "at least 10000 rows\n");
        return 2;
    }

    QObject *root =
        QPluginLoader(QCoreApplication::applicationDirPath() + "/Lib/libfakemeter.so").instance();
    auto *meter = qobject_cast<FakeMeterControl *>(root);
    auto *options = qobject_cast<IMyDmm *>(root);
    if (!meter || !options) {
        std::fprintf(stderr, "the scripted plug-in is missing from Lib/\n");
        return 2;
    }
    options->setInfinite(true);
    options->setSampleRate(0);
    options->setSkipRepeat(false);

    // A window records rows readings; the marks are the elapsed times at given row counts.
    struct Run
    {
        QMap<int, qint64> elapsedAt;
        size_t heapBefore = 0;
        size_t heapAfter = 0;
        qint64 residentBefore = 0;
        qint64 residentAfter = 0;
        int rowCount = 0;
    };
    auto record = [&](bool journal, int rows) {
        Run result;
        Widget window;
        window.findChild<RecordingJournal *>()->setEnabled(journal);
        window.show();
        settle(300);
        QAbstractItemModel *table = window.findChild<QTableView *>(QStringLiteral("tv"))->model();

        // The last tenth of each table size: from 9,000 to 10,000 rows, and so on.
        QList<int> marks;
        for (int size : {10000, 100000, 1000000, 10000000}) {
            if (size <= rows)
                marks << size / 10 * 9 << size;
        }
        if (!marks.contains(rows))
            marks << rows / 10 * 9 << rows;

        result.heapBefore = heapInUse();
        result.residentBefore = residentBytes();
        QSemaphore credits(readingsInFlight);
        QEventLoop loop;
        QElapsedTimer clock;
        int recorded = 0;
        QObject::connect(table, &QAbstractItemModel::rowsInserted, [&] {
            ++recorded;
            credits.release();
            if (marks.contains(recorded))
                result.elapsedAt.insert(recorded, clock.nsecsElapsed());
            if (recorded == rows)
                loop.quit();
        });
        clock.start();
        std::thread producer(produce, meter, &credits, rows, app.thread());
        loop.exec();
        producer.join();
        // What the last turn asked for (the scroll, the repaints) is part of the recording.
        settle(100);
        result.heapAfter = heapInUse();
        result.residentAfter = residentBytes();
        result.rowCount = table->rowCount();
        return result;
    };

    // The journals go to a folder of the benchmark's own.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    const Run memory = record(false, rows);
    const Run journaled = record(true, rows);

    auto microsecondsPerReading = [&](const Run &run, int size) {
        const int first = size / 10 * 9;
        return (run.elapsedAt.value(size) - run.elapsedAt.value(first)) / 1e3 / (size - first);
    };
    auto printRate = [&](int size, const char *tag) {
        if (memory.elapsedAt.contains(size))
            std::printf("readings_per_s_%s: %.0f\n", tag,
                        1e6 / microsecondsPerReading(memory, size));
    };
    printRate(10000, "10k");
    printRate(100000, "100k");
    printRate(1000000, "1m");
    if (rows != 10000 && rows != 100000 && rows != 1000000)
        std::printf("readings_per_s_%d: %.0f\n", rows, 1e6 / microsecondsPerReading(memory, rows));
    if (memory.elapsedAt.contains(1000000))
        std::printf("cost_growth_1m: %.2f\n", microsecondsPerReading(memory, 1000000) /
                                                  microsecondsPerReading(memory, 10000));
    std::printf("heap_bytes_per_recorded_reading: %.0f\n",
                (double(memory.heapAfter) - double(memory.heapBefore)) / memory.rowCount);
    std::printf("rows_recorded: %d\n", memory.rowCount);

    // The same with the journal on: the rate at the end, and the time per reading against the
    // run in memory only.
    const int size = journaled.elapsedAt.contains(1000000) ? 1000000 : rows;
    const char *tag = size == 1000000 ? "1m" : "run";
    std::printf("readings_per_s_%s_journal: %.0f\n", tag,
                1e6 / microsecondsPerReading(journaled, size));
    std::printf("journal_slowdown: %.2f\n",
                microsecondsPerReading(journaled, size) / microsecondsPerReading(memory, size));
    const QStringList journals = JournalFolder::journals(JournalFolder::path());
    const qint64 onDisk = journals.isEmpty() ? 0 : JournalFile::status(journals.last()).readings;
    std::printf("journal_rows: %lld\n", onDisk);
    if (memory.rowCount != rows || journaled.rowCount != rows || onDisk != rows)
        return 1;

    // A long recording: what a reading costs the process in resident memory, the table's and
    // the charts' share and everything else's, and the rate at its end.
    if (longRows == 0)
        return 0;
    const Run long10m = record(false, longRows);
    const char *longTag = longRows == 10000000 ? "10m" : "long";
    std::printf("readings_per_s_%s: %.0f\n", longTag,
                1e6 / microsecondsPerReading(long10m, longRows));
    std::printf("bytes_per_reading_%s: %.1f\n", longTag,
                double(long10m.residentAfter - long10m.residentBefore) / long10m.rowCount);
    return long10m.rowCount == longRows ? 0 : 1;
}
