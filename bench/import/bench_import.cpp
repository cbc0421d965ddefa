// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark: a logger's SQLite database of a million readings opened into the main window's
// table and chart, from the Import's file reading to the first paint; and the window started
// from the command line with the database, then the same readings as CSV, until its rows are
// shown, with the longest time the window did not answer meanwhile.
#include "Reading.h"
#include "ReadingFormat.h"
#include "ReadingTable.h"
#include "RunInfo.h"
#include "Widget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sqlite3.h>

namespace {

// The database as dv215340-log writes it: its schema, its insert, one run.
bool writeLog(const QString &fileName, int rows)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(fileName).constData(), &db) != SQLITE_OK)
        return false;
    const RunInfo run = RunInfo::begin(QStringLiteral("dv215340-log"), QStringLiteral("1.03"),
                                       QStringLiteral("DV215340"), QStringLiteral("bench"), true);
    bool ok = sqlite3_exec(db, ReadingTable::schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
              run.insertInto(db) &&
              sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt *insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, ReadingTable::insert, -1, &insert, nullptr) == SQLITE_OK;
    Reading reading;
    reading.function = QStringLiteral("DC V");
    reading.range = QStringLiteral("6V");
    reading.unit = QStringLiteral("V");
    reading.baseUnit = QStringLiteral("V");
    reading.coupling = QStringLiteral("DC");
    reading.utcOffsetSeconds = 3600;
    QByteArray timeBuffer;
    double value = 5.0;
    for (int i = 0; ok && i < rows; ++i) {
        reading.msecsSinceEpoch = 1797500000000LL + qint64(i) * 1000;
        value += ((i * 7919) % 201 - 100) * 1e-4;
        reading.value = value;
        reading.valueText = QString::number(value, 'f', 4);
        ReadingTable::bind(insert, reading, run.id, &timeBuffer);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The same readings as the logger's CSV file.
bool writeCsv(const QString &databaseName, const QString &fileName)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(databaseName).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray csv = ReadingFormat::csvHeader();
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT time_ms, value, text FROM readings ORDER BY id", -1, &select,
                       nullptr);
    Reading reading;
    reading.function = QStringLiteral("DC V");
    reading.range = QStringLiteral("6V");
    reading.unit = QStringLiteral("V");
    reading.baseUnit = QStringLiteral("V");
    reading.coupling = QStringLiteral("DC");
    reading.utcOffsetSeconds = 3600;
    bool ok = true;
    while (ok && sqlite3_step(select) == SQLITE_ROW) {
        reading.msecsSinceEpoch = sqlite3_column_int64(select, 0);
        reading.value = sqlite3_column_double(select, 1);
        reading.valueText =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 2)));
        ReadingFormat::appendCsv(&csv, reading);
        if (csv.size() > (1 << 20)) {
            ok = file.write(csv) == csv.size();
            csv.clear();
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return ok && file.write(csv) == csv.size() && file.flush();
}

// The window as the program starts it with a file named on the command line. Prints the time
// its rows are shown (milliseconds since the epoch) and the longest the event loop was held.
int windowAsChild(const QString &fileName, int rows)
{
    Widget window;
    window.openRecording(fileName);
    window.show();
    QAbstractItemModel *table = window.findChild<QTableView *>(QStringLiteral("tv"))->model();
    // A tick every few milliseconds: the longest gap between two is the longest block.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = qMax(longest, sinceTick.restart());
        if (table->rowCount() != rows)
            return;
        tick.stop();
        window.repaint();
        std::printf("%lld %lld\n", QDateTime::currentMSecsSinceEpoch(),
                    qMax(longest, sinceTick.elapsed()));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    tick.start(2);
    return QApplication::exec();
}

// Starts the window with fileName and returns the milliseconds to its rows shown; the longest
// block goes to *longest. -1 when it failed.
qint64 windowFromCommandLine(const QString &fileName, int rows, qint64 *longest)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--window"), fileName, QString::number(rows)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return -1;
    const QList<QByteArray> printed = child.readAllStandardOutput().trimmed().split(' ');
    if (printed.size() != 2)
        return -1;
    *longest = qMax(*longest, printed[1].toLongLong());
    return printed[0].toLongLong() - started;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 3 && qstrcmp(argv[1], "--window") == 0)
        return windowAsChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("state")));
    const QString fileName = dir.filePath("log.db");
    if (rows < 1 || !writeLog(fileName, rows)) {
        std::fprintf(stderr, "cannot write the database\n");
        return 2;
    }

    Widget window;
    window.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    window.openRecording(fileName);
    // The table shows its rows over the next turns of the event loop; the chart draws the
    // million points at its next paint.
    const QAbstractItemModel *model = window.findChild<QTableView *>(QStringLiteral("tv"))->model();
    QElapsedTimer waited;
    waited.start();
    while (model->rowCount() < rows && waited.elapsed() < 60000)
        QCoreApplication::processEvents();
    window.repaint();
    QCoreApplication::processEvents();
    const qint64 elapsed = clock.elapsed();
    const int imported = model->rowCount();
    if (rows == 1000000)
        std::printf("import_ms_1m: %lld\n", elapsed);
    else
        std::printf("import_ms_%d: %lld\n", rows, elapsed);
    std::printf("rows_imported: %d\n", imported);
    if (imported != rows)
        return 1;

    const QString csvName = dir.filePath("log.csv");
    if (!writeCsv(fileName, csvName)) {
        std::fprintf(stderr, "cannot write the CSV file\n");
        return 2;
    }
    const QByteArray suffix = rows == 1000000 ? QByteArray("1m") : QByteArray::number(rows);
    qint64 longest = 0;
    const qint64 database = windowFromCommandLine(fileName, rows, &longest);
    const qint64 csv = windowFromCommandLine(csvName, rows, &longest);
    if (database < 0 || csv < 0) {
        std::fprintf(stderr, "the window did not show the rows\n");
        return 1;
    }
    std::printf("import_window_ms_%s: %lld\n", suffix.constData(), database);
    std::printf("import_window_ms_%s_csv: %lld\n", suffix.constData(), csv);
    std::printf("longest_ui_block_ms: %lld\n", longest);
    return 0;
}
