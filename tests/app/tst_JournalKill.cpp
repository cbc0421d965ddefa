// SPDX-License-Identifier: GPL-3.0-or-later
// The window killed while it records from the virtual meter: at the next start its journal is
// sound, holds every reading recorded more than a second before the kill, and Yes brings
// exactly those rows back into the table and the chart.
#include "ChartLine.h"
#include "DMMChart.h"
#include "IMyDmm.h"
#include "JournalFixture.h"
#include "RecordingReader.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPluginLoader>
#include <QProcess>
#include <QRandomGenerator>
#include <QTableView>
#include <QtTest>
#include <cstdio>

namespace {

// Joins columns 1 to 5 and leaves out column 0. The child prints this text and the test builds it
// again from the restored table, so both sides have to use this function for the rows to be
// comparable.
QString rowText(const QAbstractItemModel *table, int row)
{
    QStringList cells;
    for (int column = 1; column < 6; ++column)
        cells << table->index(row, column).data().toString();
    return cells.join('|');
}

// The recording window: connects to the virtual meter and prints every row as it is recorded
// ("row TEXT"), and "clear" when the table is emptied.
int recordAsChild()
{
    QObject *root = QPluginLoader(QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/Lib/" METER_FILE_NAME))
                        .instance();
    // Qt keeps one root object per plug-in library, so these settings reach the same meter that
    // the window loads. They are made before the window exists and thus before it can connect.
    if (auto *options = qobject_cast<IMyDmm *>(root)) {
        options->setInfinite(true);
        options->setSkipRepeat(false);
    }
    Widget window;
    window.show();
    QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();
    QObject::connect(table, &QAbstractItemModel::rowsInserted,
                     [table](const QModelIndex &, int first, int last) {
                         for (int row = first; row <= last; ++row)
                             std::printf("row %s\n", qPrintable(rowText(table, row)));
                         // Standard output to a pipe is buffered in blocks; without the flush,
                         // rows would reach the parent late and a kill would lose them.
                         std::fflush(stdout);
                     });
    QObject::connect(table, &QAbstractItemModel::rowsRemoved, [] {
        std::printf("clear\n");
        std::fflush(stdout);
    });
    auto *connectAction = window.findChild<QAction *>("actionConnect");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (connectAction->isEnabled()) {
            // Stops polling before it triggers, so that the action is triggered only once.
            poll.stop();
            connectAction->trigger();
        }
    });
    poll.start(20);
    return QApplication::exec();
}

} // namespace

// Starts this same executable as a recording child, kills it and examines what its journal holds.
class tst_JournalKill : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileRecording();
};

// Each of the four runs records, kills, checks the journal and restores it in a window of this
// process. Earlier journals stay in the folder, so the newest one is taken as the child's.
void tst_JournalKill::killedWhileRecording()
{
    QFile::remove(QCoreApplication::applicationDirPath() + "/options.xml");
    clearJournals();
    for (int run = 0; run < 4; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"child"});
        QVERIFY(child.waitForStarted());
        // The rows of the current recording, each with the time it reached this process.
        QStringList rows;
        QVector<qint64> arrived;
        QElapsedTimer clock;
        clock.start();
        QByteArray pending;
        // Output may end in the middle of a line, so the rest waits in pending: "row a\nrow"
        // yields one row now. A "clear" empties both lists, which must stay the same length for
        // the safe count.
        auto take = [&] {
            pending += child.readAllStandardOutput();
            int end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(pending.left(end));
                pending.remove(0, end + 1);
                if (line == "clear") {
                    rows.clear();
                    arrived.clear();
                } else if (line.startsWith("row ")) {
                    rows << line.mid(4);
                    arrived << clock.elapsed();
                }
            }
        };
        // The comma makes each retry read the output before it looks at the rows.
        QTRY_VERIFY_WITH_TIMEOUT((take(), !rows.isEmpty()), 20000);
        // Killed at a random moment of the recording.
        const qint64 recordFor = 1200 + QRandomGenerator::global()->bounded(2500);
        const qint64 start = clock.elapsed();
        while (clock.elapsed() - start < recordFor) {
            // A wait that times out is no failure as long as the child still runs.
            QVERIFY(child.waitForReadyRead(100) || child.state() == QProcess::Running);
            take();
        }
        take();
        const qint64 killedAt = clock.elapsed();
        child.kill();
        QVERIFY(child.waitForFinished());
        // Collects rows still in the pipe. They get times after killedAt and so never count as
        // safe.
        take();
        int safe = 0;
        // Times only grow, so the loop stops at the first row that is too recent. With a kill at
        // 5000 ms, a row from 3999 counts and one from 4000 does not.
        while (safe < arrived.size() && arrived[safe] < killedAt - 1000)
            ++safe;

        const QString journal = journalFiles().last();
        QCOMPARE(integrityOf(journal), QStringLiteral("ok"));
        LoadedRecording recording;
        QCOMPARE(RecordingReader().read(journal, &recording), RecordingReader::Result::Read);
        const int kept = int(recording.readings.size());
        QVERIFY2(kept >= safe, qPrintable(QString("%1 of %2").arg(kept).arg(safe)));
        // One more than the rows seen is allowed: the kill can fall between journalling a reading
        // and printing it.
        QVERIFY(kept <= rows.size() + 1);
        qInfo("run %d: killed after %lld ms, %d rows shown, %d of them a second before, %d in "
              "the journal",
              run, recordFor, int(rows.size()), safe, kept);

        QString question;
        answerNextMessageBox(&question, QMessageBox::Yes);
        Widget window;
        window.show();
        QTRY_VERIFY(!question.isEmpty());
        QVERIFY2(question.contains(QString("(%1 readings)").arg(kept)), qPrintable(question));
        QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();
        QCOMPARE(table->rowCount(), kept);
        auto *chart = window.findChild<DMMChart *>("chart");
        auto *chart2 = window.findChild<DMMChart *>("chart2");
        QCOMPARE(chart->lines().first()->pointCount() + chart2->lines().first()->pointCount(),
                 kept);
        // Either side may be longer, so only the rows both have are compared.
        for (int row = 0; row < qMin(kept, rows.size()); ++row)
            QCOMPARE(rowText(table, row), rows[row]);
        // With the second chart hidden, points and rows share their index; otherwise only the
        // total above is checked.
        if (!chart2->isVisible()) {
            for (int row = 0; row < kept; ++row) {
                const ChartPoint *point = chart->lines().first()->pointAt(row);
                QCOMPARE(point->text, table->index(row, 4).data().toString());
                QCOMPARE(point->time.toString("yyyy-MM-dd hh:mm:ss"),
                         table->index(row, 1).data().toString());
            }
        }
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Decided before the test object exists, so that the child records and never runs the tests
    // itself.
    if (argc > 1 && qstrcmp(argv[1], "child") == 0)
        return recordAsChild();
    tst_JournalKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_JournalKill.moc"
