// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark: a logger's SQLite database of a million readings opened into the main window's
// table and chart, from the Import's file reading to the first paint.
#include "Reading.h"
#include "ReadingTable.h"
#include "RunInfo.h"
#include "Widget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    // The chart draws the million points at its next paint.
    window.repaint();
    QCoreApplication::processEvents();
    const qint64 elapsed = clock.elapsed();
    const int imported = window.findChild<QTableView *>(QStringLiteral("tv"))->model()->rowCount();
    if (rows == 1000000)
        std::printf("import_ms_1m: %lld\n", elapsed);
    else
        std::printf("import_ms_%d: %lld\n", rows, elapsed);
    std::printf("rows_imported: %d\n", imported);
    return imported == rows ? 0 : 1;
}
