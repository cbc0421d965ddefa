// SPDX-License-Identifier: GPL-3.0-or-later
// The window's journals: every recorded row on disk, a journal a recording, ended cleanly at
// Close, offered back after an unclean end, and a folder that cannot be written.
#include "ChartLine.h"
#include "DMMChart.h"
#include "DataModel.h"
#include "DmmData.h"
#include "FakeMeterControl.h"
#include "FullFileSystem.h"
#include "JournalFile.h"
#include "JournalFixture.h"
#include "JournalFolder.h"
#include "RecordingJournal.h"
#include "RecordingReader.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QtTest>

namespace {

QAbstractItemModel *tableOf(Widget &window)
{
    return window.findChild<QTableView *>("tv")->model();
}

RecordingJournal *journalOf(Widget &window)
{
    return window.findChild<RecordingJournal *>();
}

// Builds row i so a test can write it to a journal and later work out what must come back. Value,
// text and time all follow from i: i = 2 gives 3.0, "3.000" and a time 3000 ms after the first
// row. The flag switches function and coupling together, because restore() uses the coupling to
// tell which chart a row belongs to.
Reading stored(int i, bool alternating)
{
    Reading reading;
    reading.msecsSinceEpoch = 1797500000000LL + i * 1500;
    // 19800 seconds, UTC+05:30. On a machine in another zone, a restored time comes out right only
    // if the stored offset is used instead of the local one.
    reading.utcOffsetSeconds = 5 * 3600 + 1800;
    reading.function = alternating ? QStringLiteral("AC V") : QStringLiteral("DC V");
    reading.range = QStringLiteral("6V");
    reading.value = 1.0 + i;
    reading.valueText = QString::number(reading.value, 'f', 3);
    reading.unit = QStringLiteral("V");
    reading.baseUnit = QStringLiteral("V");
    reading.coupling = alternating ? QStringLiteral("AC") : QStringLiteral("DC");
    return reading;
}

} // namespace

// Drives whole windows against a fake meter and then reads the journal files directly, so a check
// compares what the window shows with what reached the disk. A test that needs an interrupted
// recording writes its journal first, because the offer to restore comes when a window starts.
class tst_RecordingJournal : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyRecordedRowIsJournaled();
    void closeEndsCleanly();
    void restore_data();
    void restore();
    void closeWhileShowing();
    void folderNotWritable_data();
    void folderNotWritable();
    void noMeterNote();
};

// Qt Test runs this before each test function, and again before each data row, so options, fake
// meter state and journals left by one case can't reach the next. The file counts below rely on
// starting from an empty folder.
void tst_RecordingJournal::init()
{
    QFile::remove(QCoreApplication::applicationDirPath() + "/options.xml");
    fake()->reset();
    clearJournals();
}

void tst_RecordingJournal::everyRecordedRowIsJournaled()
{
    Widget window;
    window.show();
    QAbstractItemModel *table = tableOf(window);
    emitReading("1.000");
    emitReading("1.001");
    emitReading("1.002");
    QTRY_COMPARE(table->rowCount(), 3);
    // A change of function starts a new recording and so a new journal.
    emitReading("2.000", QStringLiteral("AC V"));
    // The count falls from 3 to 1: the AC V reading replaced the DC V rows in the table, which now
    // live on only in the first journal.
    QTRY_COMPARE(table->rowCount(), 1);
    // A row in the table says nothing about the file, so the journal is flushed before its status
    // is read from disk.
    journalOf(window)->flush();
    QStringList journals = journalFiles();
    QCOMPARE(journals.size(), 2);
    JournalFile::Status first = JournalFile::status(journals[0]);
    QVERIFY(first.endedCleanly);
    // QCOMPARE needs the same type on both sides, hence the cast.
    QCOMPARE(first.readings, qint64(3));

    LoadedRecording recording;
    QCOMPARE(RecordingReader().read(journals[0], &recording), RecordingReader::Result::Read);
    QCOMPARE(recording.functionCode, 3);
    QCOMPARE(recording.readings[2].valueText, QStringLiteral("1.002"));
    QCOMPARE(recording.readings[2].function, QStringLiteral("DC V"));

    // Delete empties the table: the next reading begins another journal.
    QString question;
    // The answer is set up before the action is triggered, because the message box is modal and
    // trigger() returns only once it is closed. That is also why the empty table can be checked at
    // once, without waiting.
    answerNextMessageBox(&question, QMessageBox::Yes);
    window.findChild<QAction *>("actionDelete")->trigger();
    QCOMPARE(table->rowCount(), 0);
    emitReading("3.000", QStringLiteral("AC V"));
    QTRY_COMPARE(table->rowCount(), 1);
    journalOf(window)->flush();
    journals = journalFiles();
    QCOMPARE(journals.size(), 3);
    QVERIFY(JournalFile::status(journals[1]).endedCleanly);
    QCOMPARE(JournalFile::status(journals[1]).readings, qint64(1));
    // Connecting starts a new recording as well.
    fake()->emitOpened();
    emitReading("4.000", QStringLiteral("AC V"));
    // Connecting keeps the rows, unlike a change of function: "3.000" and "4.000" share the table
    // but sit in the third and fourth journals.
    QTRY_COMPARE(table->rowCount(), 2);
    journalOf(window)->flush();
    QCOMPARE(journalFiles().size(), 4);
    // The journals were written beside nothing else: no message, no note.
    QVERIFY(!window.findChild<QLabel *>("noteNotSaved")->isVisible());
}

void tst_RecordingJournal::closeEndsCleanly()
{
    {
        Widget window;
        window.show();
        for (int i = 0; i < 50; ++i)
            emitReading(QString::number(i));
        QTRY_COMPARE(tableOf(window)->rowCount(), 50);
        window.close();
        // Closed, not yet destroyed: the journal is whole and ended.
        const JournalFile::Status status = JournalFile::status(journalFiles().last());
        QVERIFY(status.readable);
        QVERIFY(status.endedCleanly);
        QCOMPARE(status.readings, qint64(50));
    }
    Widget again;
    again.show();
    // The absence of a question can't be polled for, so the event loop runs for a fixed time in
    // which one could appear.
    QTest::qWait(500);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(tableOf(again)->rowCount(), 0);
}

void tst_RecordingJournal::restore_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(QMessageBox::Yes);
    QTest::newRow("No") << int(QMessageBox::No);
}

void tst_RecordingJournal::restore()
{
    QFETCH(int, answer);
    // Dual display: AC readings go to the main chart, the others to the second.
    QVector<Reading> readings;
    // Of the indices 0 to 6, the multiples of three (0, 3, 6) are DC and the other four are AC, so
    // the main chart must end with 4 points and the second with 3.
    for (int i = 0; i < 7; ++i)
        readings << stored(i, i % 3 != 0);
    const QDateTime start = QDateTime::currentDateTime();
    const QString name = JournalFolder::newFileName(JournalFolder::path(), start);
    QVERIFY(writeInterruptedJournal(name, 25, readings));
    // An older one that was interrupted too is named, and offered at the next start.
    const QString olderName = JournalFolder::newFileName(JournalFolder::path(), start.addDays(-1));
    // Three readings against seven, so the counts in the question show which journal is meant.
    QVERIFY(writeInterruptedJournal(olderName, 1, readings.mid(0, 3)));

    QString question;
    answerNextMessageBox(&question, QMessageBox::StandardButton(answer));
    Widget window;
    window.show();
    QTRY_VERIFY(!question.isEmpty());
    QVERIFY2(question.contains(start.toString("yyyy-MM-dd hh:mm:ss")), qPrintable(question));
    QVERIFY2(question.contains("(7 readings) was interrupted"), qPrintable(question));
    QVERIFY2(question.contains("Also interrupted: "), qPrintable(question));
    QVERIFY2(question.contains(" (3 readings). Each is offered at a later start"),
             qPrintable(question));
    // Either answer settles the offered journal: it is marked as ended and its file stays, even
    // after No. The older one must remain unended, or it would not be offered next time.
    QVERIFY(JournalFile::status(name).endedCleanly);
    QVERIFY(!JournalFile::status(olderName).endedCleanly);
    QVERIFY(QFile::exists(name));

    QAbstractItemModel *table = tableOf(window);
    auto *chart = window.findChild<DMMChart *>("chart");
    auto *chart2 = window.findChild<DMMChart *>("chart2");
    if (answer == QMessageBox::No) {
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(!chart2->isVisible());
        return;
    }
    QCOMPARE(table->rowCount(), 7);
    QVERIFY(chart2->isVisible());
    // Each chart holds only its own rows, so each has its own running index; the table row can't
    // be used for either.
    int main = 0;
    int second = 0;
    for (int row = 0; row < readings.size(); ++row) {
        const Reading &reading = readings[row];
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(
            reading.msecsSinceEpoch, Qt::OffsetFromUTC, reading.utcOffsetSeconds);
        QCOMPARE(table->index(row, 0).data().toInt(), row + 1);
        QCOMPARE(table->index(row, 1).data().toString(), time.toString("yyyy-MM-dd hh:mm:ss"));
        QCOMPARE(table->index(row, 2).data().toString(), reading.function);
        QCOMPARE(table->index(row, 3).data().toString(), reading.range);
        QCOMPARE(table->index(row, 4).data().toString(), reading.valueText);
        QCOMPARE(table->index(row, 5).data().toString(), reading.unit);
        const bool ac = reading.coupling == QLatin1String("AC");
        const ChartLine *line = (ac ? chart : chart2)->lines().first();
        const ChartPoint *point = line->pointAt(ac ? main++ : second++);
        QCOMPARE(point->value, reading.value);
        QCOMPARE(point->text, reading.valueText);
        QCOMPARE(point->time, time);
    }
    // The loop checked only the points it expected; the totals show that neither chart holds extra
    // ones.
    QCOMPARE(chart->lines().first()->pointCount(), main);
    QCOMPARE(chart2->lines().first()->pointCount(), second);
    // The next start asks about the older one alone.
    answerNextMessageBox(&question, QMessageBox::No);
    // Without this the first window's question would satisfy the wait below before the second
    // window had asked anything.
    question.clear();
    Widget again;
    again.show();
    QTRY_VERIFY(!question.isEmpty());
    QVERIFY2(question.contains("(3 readings) was interrupted"), qPrintable(question));
    QVERIFY(!question.contains("Also interrupted"));
    QVERIFY(JournalFile::status(olderName).endedCleanly);
    // And the one after asks nothing.
    Widget third;
    third.show();
    QTest::qWait(300);
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_RecordingJournal::closeWhileShowing()
{
    // Long enough that the table shows the restored rows in slices: Close between two of them
    // ends cleanly, and the journal keeps every reading it held.
    const int count = DataModel::rowsPerSlice + 1;
    QVector<Reading> readings;
    readings.reserve(count);
    for (int i = 0; i < count; ++i)
        readings << stored(i, false);
    const QString name =
        JournalFolder::newFileName(JournalFolder::path(), QDateTime::currentDateTime());
    QVERIFY(writeInterruptedJournal(name, 1, readings));
    readings.clear();

    QString question;
    answerNextMessageBox(&question, QMessageBox::Yes);
    int slices = 0;
    // Stays at -1 until the close has run, so closing with 0 rows shown would still be told apart
    // from not having closed.
    int shownAtClose = -1;
    {
        Widget window;
        QAbstractItemModel *table = tableOf(window);
        // Connected before show(), so the first slice can't be missed. The variables captured by
        // reference are declared outside the block and outlive the window.
        connect(table, &QAbstractItemModel::rowsInserted, this, [&] {
            if (++slices == 1) {
                // The zero timer lets the model finish its insert signal and closes from the event
                // loop instead, between two slices. With the window as context, the call is
                // dropped if the window is gone.
                QTimer::singleShot(0, &window, [&] {
                    shownAtClose = table->rowCount();
                    window.close();
                });
            }
        });
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(shownAtClose >= 0 && !window.isVisible(), 60000);
        QVERIFY(!question.isEmpty());
        // Guards the test itself: had the rows come in one insert, the count would be complete
        // here and nothing would have been interrupted.
        QVERIFY2(shownAtClose < count, "closed before the last slice was shown");
        const JournalFile::Status status = JournalFile::status(name);
        QVERIFY(status.readable);
        QVERIFY(status.endedCleanly);
        QCOMPARE(status.readings, qint64(count));
    }
    // Checked after the window is destroyed, when it can no longer hold the file.
    QCOMPARE(integrityOf(name), QStringLiteral("ok"));
    LoadedRecording recording;
    QCOMPARE(RecordingReader().read(name, &recording), RecordingReader::Result::Read);
    QCOMPARE(int(recording.readings.size()), count);
    QCOMPARE(recording.readings.back().valueText, stored(count - 1, false).valueText);
}

void tst_RecordingJournal::folderNotWritable_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("full") << false;
    QTest::newRow("read-only") << true;
}

void tst_RecordingJournal::folderNotWritable()
{
    QFETCH(bool, readOnly);
    FullFileSystem disk(256, 64);
    // Where the file system can't be mounted, the case is skipped with the reason and doesn't
    // fail.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.reason()));
    if (readOnly) {
        QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", disk.path()}), 0);
    } else {
        QVERIFY(disk.fill());
    }
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    // Set before the window is built, so its journals go to the prepared disk; the old value is
    // put back at the end for the tests that follow.
    qputenv("XDG_STATE_HOME", QFile::encodeName(disk.path()));
    {
        Widget window;
        window.show();
        QAbstractItemModel *table = tableOf(window);
        auto *note = window.findChild<QLabel *>("noteNotSaved");
        for (int i = 0; i < 500; ++i)
            emitReading(QString::number(i));
        // A journal that can't be written must not cost the user the live recording: the 500 rows
        // still reach the table.
        QTRY_COMPARE(table->rowCount(), 500);
        QTRY_VERIFY(note->isVisible());
        const QString text = note->text();
        QVERIFY2(text.contains("not being saved"), qPrintable(text));
        // Once: more readings and a new recording say nothing new, and nothing else shows.
        emitReading("x", QStringLiteral("AC V"));
        QTRY_COMPARE(table->rowCount(), 1);
        journalOf(window)->flush();
        // Delivers whatever the flush left queued, so a late change to the note would show in the
        // comparison below.
        QCoreApplication::processEvents();
        QCOMPARE(note->text(), text);
        QVERIFY(!QApplication::activeModalWidget());
        // Room again: the next recording is saved, and the note goes.
        if (readOnly)
            QCOMPARE(QProcess::execute("mount", {"-o", "remount,rw", disk.path()}), 0);
        else
            QVERIFY(QFile::remove(disk.filePath("fill")));
        // Going from AC V back to DC V starts a new recording, and with it a new attempt to write
        // a journal. Another AC V reading would have continued the unsaved one.
        emitReading("y", QStringLiteral("DC V"));
        QTRY_VERIFY(!note->isVisible());
        window.close();
        // Only "y" is in the newest journal; the readings taken while the disk refused writes are
        // not added afterwards.
        QCOMPARE(JournalFile::status(journalFiles().last()).readings, qint64(1));
    }
    qputenv("XDG_STATE_HOME", state);
}

void tst_RecordingJournal::noMeterNote()
{
    // The device list is emptied before the window exists, so the note must already be there when
    // it is first shown.
    fake()->setDevices({});
    Widget window;
    window.show();
    auto *note = window.findChild<QLabel *>("noteNoMeter");
    QVERIFY(note->isVisible());
    QVERIFY(note->text().contains("README"));
    // The note follows the reported device count: 1 hides it, opening the meter leaves it hidden,
    // and a count of 0 after closing brings it back.
    fake()->emitUsbRefreshed(1);
    QTRY_VERIFY(!note->isVisible());
    fake()->emitOpened();
    QVERIFY(!note->isVisible());
    // A real bridge is no virtual meter.
    QVERIFY(!window.findChild<QLabel *>("noteVirtualMeter")->isVisible());
    fake()->emitClosed();
    fake()->emitUsbRefreshed(0);
    QTRY_VERIFY(note->isVisible());
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_RecordingJournal)
#include "tst_RecordingJournal.moc"
