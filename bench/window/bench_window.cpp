// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark: the real window with the meter plug-in's virtual meter, each figure in a process of
// its own: restoring an interrupted recording and closing the window over it, the time to the
// first window, the processor time the window takes at the meter's pace, and how far the journal
// falls behind the table at full speed.
#include "IMyDmm.h"
#include "JournalFolder.h"
#include "ModalAnswerer.h"
#include "Reading.h"
#include "ReadingTable.h"
#include "RecordingJournal.h"
#include "RecordingTable.h"
#include "RunInfo.h"
#include "SettingsReader.h"
#include "Widget.h"
#include "installTranslation.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPluginLoader>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A child that has not reported by then has hung: the benchmark ends instead of waiting.
constexpr int childTimeoutMs = 15 * 60 * 1000;

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// A journal as a window killed while recording leaves it: count readings, one a second.
bool writeInterruptedJournal(const QString &fileName, int count)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(fileName).constData(), &db) != SQLITE_OK)
        return false;
    const RunInfo run = RunInfo::begin(QStringLiteral("DV215340"), QStringLiteral("1.03"),
                                       QStringLiteral("DV215340"), QStringLiteral("bench"), false);
    bool ok = sqlite3_exec(db, "PRAGMA journal_mode=WAL; BEGIN", nullptr, nullptr, nullptr) ==
                  SQLITE_OK &&
              sqlite3_exec(db, ReadingTable::schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, RecordingTable::schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
              run.insertInto(db);
    sqlite3_stmt *statement = nullptr;
    ok = ok && sqlite3_prepare_v2(db, RecordingTable::insert, -1, &statement, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(statement, 1, run.id.constData(), run.id.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 2, 3); // DC volts
        ok = sqlite3_step(statement) == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    statement = nullptr;
    ok = ok && sqlite3_prepare_v2(db, ReadingTable::insert, -1, &statement, nullptr) == SQLITE_OK;
    Reading reading;
    reading.function = QStringLiteral("DCV");
    reading.range = QStringLiteral("20V");
    reading.unit = QStringLiteral("V");
    reading.baseUnit = QStringLiteral("V");
    reading.coupling = QStringLiteral("DC");
    reading.utcOffsetSeconds = 3600;
    const qint64 start = run.startedMsecsSinceEpoch - qint64(count) * 1000;
    QByteArray timeBuffer;
    for (int i = 0; ok && i < count; ++i) {
        reading.msecsSinceEpoch = start + qint64(i) * 1000;
        reading.value = 5.0 + (i % 2000) / 1000.0;
        reading.valueText = QString::number(reading.value, 'f', 4);
        ReadingTable::bind(statement, reading, run.id, &timeBuffer);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

QAbstractItemModel *tableOf(Widget *window)
{
    return window->findChild<QTableView *>(QStringLiteral("tv"))->model();
}

// Connects as a user would once the plug-in has found the virtual meter.
void connectWhenReady(Widget *window)
{
    auto *connectAction = window->findChild<QAction *>(QStringLiteral("actionConnect"));
    auto *poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [connectAction, poll] {
        if (connectAction->isEnabled()) {
            poll->stop();
            connectAction->trigger();
        }
    });
    poll->start(20);
}

IMyDmm *meterOptions()
{
    const QDir lib(QCoreApplication::applicationDirPath() + QStringLiteral("/Lib"));
    for (const QString &name : lib.entryList({QStringLiteral("*.so")})) {
        if (auto *options = qobject_cast<IMyDmm *>(QPluginLoader(lib.filePath(name)).instance()))
            return options;
    }
    return nullptr;
}

// Child: restores an interrupted recording of count readings, then closes the window. Prints
// "restore_ms N" once the rows are shown, and "closing" as the window is asked to close; the
// parent times the close up to the process's end.
int restoreAndClose(int count)
{
    const QString journal =
        JournalFolder::newFileName(JournalFolder::path(), QDateTime::currentDateTime());
    if (!writeInterruptedJournal(journal, count))
        return 3;
    QElapsedTimer clock;
    ModalAnswerer yes("QMessageBox", [&clock](QWidget *widget) {
        auto *box = static_cast<QMessageBox *>(widget);
        clock.start();
        box->button(QMessageBox::Yes)->click();
    });
    auto *window = new Widget;
    QAbstractItemModel *table = tableOf(window);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (table->rowCount() < count)
            return;
        check.stop();
        std::printf("restore_ms %lld\n", clock.elapsed());
        // The window shows the rows before it is closed.
        QTimer::singleShot(200, [window] {
            say("closing");
            window->close();
        });
    });
    check.start(1);
    window->show();
    const int result = QApplication::exec();
    delete window;
    return result;
}

// Child: the window's first paint, printed as "shown"; the parent times it from the start.
int firstWindow()
{
    QTranslator translator;
    QTranslator qtTranslator;
    installTranslation(qApp, &translator, &qtTranslator, readLanguage());
    Widget window;
    struct PaintWatch : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                say("shown");
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
            return false;
        }
    } watch;
    window.installEventFilter(&watch);
    window.show();
    return QApplication::exec();
}

// Child: the window connected to the virtual meter at its own pace, recording every reading with
// the other options as a new user has them; prints
// "connected" once readings come in and stays until killed.
int meterPace()
{
    // Every reading the meter sends is recorded.
    if (IMyDmm *options = meterOptions())
        options->setSampleRate(0);
    Widget window;
    window.show();
    connectWhenReady(&window);
    QAbstractItemModel *table = tableOf(&window);
    QObject::connect(table, &QAbstractItemModel::rowsInserted, &window, [] {
        static bool told = false;
        if (!told)
            say("connected");
        told = true;
    });
    return QApplication::exec();
}

// Child: the window recording the virtual meter at full speed for seconds; a watcher thread
// compares, every millisecond, the readings the journal has committed with the times the rows
// reached the table. Prints "journal_lag_ms_max N".
int journalLag(int seconds)
{
    if (IMyDmm *options = meterOptions()) {
        options->setInfinite(true);
        options->setSkipRepeat(false);
        options->setSampleRate(0);
    }
    Widget window;
    window.show();
    connectWhenReady(&window);
    const RecordingJournal *journal = window.findChild<RecordingJournal *>();
    QAbstractItemModel *table = tableOf(&window);

    QElapsedTimer clock;
    clock.start();
    // The time each reading reached the table, counted over every recording of the run: the
    // journal counts its readings the same way.
    std::vector<qint64> shownAt(size_t(seconds) * 400000);
    std::atomic<size_t> shown{0};
    QObject::connect(table, &QAbstractItemModel::rowsInserted, &window,
                     [&](const QModelIndex &, int first, int last) {
                         const qint64 now = clock.nsecsElapsed();
                         size_t next = shown.load(std::memory_order_relaxed);
                         for (int row = first; row <= last && next < shownAt.size(); ++row)
                             shownAt[next++] = now;
                         shown.store(next, std::memory_order_release);
                     });
    std::atomic<bool> stop{false};
    qint64 worstNs = 0;
    std::thread watcher([&] {
        while (!stop.load()) {
            const size_t committed = size_t(journal->savedReadings());
            const size_t known = shown.load(std::memory_order_acquire);
            // The oldest reading not yet on disk has waited this long so far.
            if (committed < known)
                worstNs = std::max(worstNs, clock.nsecsElapsed() - shownAt[committed]);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    stop = true;
    watcher.join();
    std::printf("journal_readings %zu\n", shown.load());
    std::printf("journal_lag_ms_max %lld\n", worstNs / 1000000);
    return 0;
}

// Runs this program as a child in mode; lines it prints go to onLine with the time they came.
struct Child
{
    QProcess process;
    QElapsedTimer clock;

    bool start(const QStringList &arguments, const QString &state, const char *simulation)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), state);
        environment.insert(QStringLiteral("DV215340_SIMULATION"), QString::fromLatin1(simulation));
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        clock.start();
        process.start(QCoreApplication::applicationFilePath(), arguments);
        return process.waitForStarted();
    }
    // The next line, or an empty one when the child ended or hung.
    QByteArray line()
    {
        while (!process.canReadLine()) {
            if (clock.elapsed() > childTimeoutMs)
                return QByteArray();
            if (!process.waitForReadyRead(1000) && process.state() != QProcess::Running &&
                !process.canReadLine())
                return QByteArray();
        }
        return process.readLine().trimmed();
    }
    void end()
    {
        process.kill();
        process.waitForFinished();
    }
};

qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

bool measureRestoreAndClose(int count, const char *tag, const QString &state)
{
    QDir(state).removeRecursively();
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml"));
    Child child;
    if (!child.start({QStringLiteral("restore"), QString::number(count)}, state, "0"))
        return false;
    QByteArray line;
    while (!(line = child.line()).isEmpty() && !line.startsWith("restore_ms")) {
    }
    if (line.isEmpty()) {
        child.end();
        return false;
    }
    std::printf("restore_ms_%s: %s\n", tag, line.mid(11).constData());
    while (!(line = child.line()).isEmpty() && line != "closing") {
    }
    const qint64 closing = child.clock.elapsed();
    if (line.isEmpty() || !child.process.waitForFinished(childTimeoutMs))
        return false;
    std::printf("close_ms_%s: %lld\n", tag, child.clock.elapsed() - closing);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    if (mode == QLatin1String("restore"))
        return restoreAndClose(arguments.value(2).toInt());
    if (mode == QLatin1String("first"))
        return firstWindow();
    if (mode == QLatin1String("pace"))
        return meterPace();
    if (mode == QLatin1String("lag"))
        return journalLag(arguments.value(2).toInt());

    // bench_window [seconds at the meter's pace] [seconds at full speed]
    const int idleSeconds = arguments.size() > 1 ? arguments.at(1).toInt() : 60;
    const int fullSpeedSeconds = arguments.size() > 2 ? arguments.at(2).toInt() : 30;
    QTemporaryDir stateDir;
    const QString state = stateDir.path();
    // Every child starts from the default options, as a new user does.
    const QString options = QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml");
    QFile::remove(options);
    bool ok = true;

    ok = measureRestoreAndClose(1000000, "1m", state) && ok;
    ok = measureRestoreAndClose(5000000, "5m", state) && ok;

    std::vector<qint64> firsts;
    for (int run = 0; run < 10; ++run) {
        QDir(state).removeRecursively();
        QFile::remove(options);
        Child child;
        if (!child.start({QStringLiteral("first")}, state, "0") || child.line() != "shown") {
            child.end();
            ok = false;
            break;
        }
        firsts.push_back(child.clock.elapsed());
        child.process.waitForFinished();
    }
    if (!firsts.empty()) {
        std::sort(firsts.begin(), firsts.end());
        const size_t n = firsts.size();
        std::printf("first_window_ms: %lld\n",
                    n % 2 ? firsts[n / 2] : (firsts[n / 2 - 1] + firsts[n / 2]) / 2);
        std::fflush(stdout);
    }

    {
        QDir(state).removeRecursively();
        QFile::remove(options);
        Child child;
        if (child.start({QStringLiteral("pace")}, state, "1") && child.line() == "connected") {
            // The first seconds after connecting settle the layout and the chart.
            QThread::sleep(3);
            const qint64 pid = child.process.processId();
            const qint64 before = cpuTicks(pid);
            QElapsedTimer clock;
            clock.start();
            QThread::sleep(unsigned(idleSeconds));
            const qint64 after = cpuTicks(pid);
            const double seconds = clock.nsecsElapsed() / 1e9;
            std::printf("idle_cpu_percent: %.2f\n",
                        100.0 * double(after - before) / sysconf(_SC_CLK_TCK) / seconds);
            std::fflush(stdout);
        } else {
            ok = false;
        }
        child.end();
    }

    {
        QDir(state).removeRecursively();
        Child child;
        if (child.start({QStringLiteral("lag"), QString::number(fullSpeedSeconds)}, state,
                        "fast")) {
            QByteArray line;
            while (!(line = child.line()).isEmpty()) {
                if (line.startsWith("journal_readings "))
                    std::printf("journal_readings_full_speed: %s\n", line.mid(17).constData());
                if (line.startsWith("journal_lag_ms_max "))
                    std::printf("journal_lag_ms_max: %s\n", line.mid(19).constData());
            }
            child.process.waitForFinished();
        } else {
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
