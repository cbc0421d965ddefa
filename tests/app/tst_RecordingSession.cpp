// SPDX-License-Identifier: GPL-3.0-or-later
// What the record table holds through the window: a restored recording goes on, a file opened
// to look at is left alone while live readings arrive, and the status bar says when recording
// stopped at Sample points and where a recording ended by a function change went.
#include "DmmData.h"
#include "FakeMeterControl.h"
#include "IMyDmm.h"
#include "JournalFile.h"
#include "JournalFixture.h"
#include "JournalFolder.h"
#include "RecordingJournal.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

const DmmMode acVolts(2 << 8, 5, QStringLiteral("ACV"));

IMyDmm *options()
{
    return qobject_cast<IMyDmm *>(fakeRoot());
}

QAbstractItemModel *tableOf(Widget &window)
{
    return window.findChild<QTableView *>("tv")->model();
}

QStringList column(Widget &window, int column)
{
    QAbstractItemModel *table = tableOf(window);
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << table->index(row, column).data().toString();
    return cells;
}

QAction *action(Widget &window, const char *name)
{
    return window.findChild<QAction *>(name);
}

// The note's text while the status bar shows it, else empty.
QString note(Widget &window, const char *name)
{
    auto *label = window.findChild<QLabel *>(name);
    return label && !label->isHidden() ? label->text() : QString();
}

QVector<Reading> dcReadings(int count)
{
    QVector<Reading> readings;
    for (int i = 0; i < count; ++i) {
        Reading reading;
        reading.msecsSinceEpoch = 1797500000000LL + i * 1500;
        reading.function = QStringLiteral("DC V");
        reading.range = QStringLiteral("6V");
        reading.value = 1.0 + i;
        reading.valueText = QString::number(reading.value, 'f', 3);
        reading.unit = QStringLiteral("V");
        reading.baseUnit = QStringLiteral("V");
        reading.coupling = QStringLiteral("DC");
        readings << reading;
    }
    return readings;
}

qint64 journalReadings(const QString &fileName)
{
    return JournalFile::status(fileName).readings;
}

} // namespace

class tst_RecordingSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void restoredRecordingGoesOn_data();
    void restoredRecordingGoesOn();
    void viewedFileIsLeftAlone();
    void samplePointsNote();
    void functionChangeNote();
    void stopPausesRecording();
    void recordingsList();
    void closeEndsTheRecording();
};

void tst_RecordingSession::init()
{
    QFile::remove(QCoreApplication::applicationDirPath() + "/options.xml");
    fake()->reset();
    clearJournals();
    options()->setInfinite(true);
    options()->setSkipRepeat(false);
}

void tst_RecordingSession::restoredRecordingGoesOn_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("previousNote");
    QTest::newRow("same function")
        << "DC V" << QStringList{"1", "2", "3", "4", "5", "6"} << QString();
    QTest::newRow("another function")
        << "AC V" << QStringList{"1", "2"}
        << "The DC V recording (4 readings) was kept: Import opens it.";
}

void tst_RecordingSession::restoredRecordingGoesOn()
{
    QFETCH(QString, function);
    QFETCH(QStringList, numbers);
    QFETCH(QString, previousNote);
    const QString name =
        JournalFolder::newFileName(JournalFolder::path(), QDateTime::currentDateTime());
    QVERIFY(writeInterruptedJournal(name, 3, dcReadings(4)));

    QString question;
    answerNextMessageBox(&question, QMessageBox::Yes);
    Widget window;
    window.show();
    QTRY_COMPARE(tableOf(window)->rowCount(), 4);

    const DmmMode *mode = function == "DC V" ? &dcVolts : &acVolts;
    emitReading("7.5", function, mode);
    emitReading("7.6", function, mode);
    QCOMPARE(column(window, 0), numbers);
    QCOMPARE(column(window, 4).last(), QStringLiteral("7.6"));
    QCOMPARE(note(window, "notePreviousRecording"), previousNote);

    // The open journal is the window's alone until it ends.
    window.close();
    if (previousNote.isEmpty()) {
        // The readings go on in the restored journal, which holds the whole recording.
        QCOMPARE(journalFiles(), QStringList{name});
        QCOMPARE(journalReadings(name), qint64(6));
    } else {
        QCOMPARE(journalFiles().size(), 2);
        QCOMPARE(journalReadings(name), qint64(4));
        QCOMPARE(journalReadings(journalFiles().last()), qint64(2));
    }
    QVERIFY(JournalFile::status(name).endedCleanly);
}

void tst_RecordingSession::viewedFileIsLeftAlone()
{
    options()->setInfinite(false);
    options()->setSamplePoints(3);
    QTemporaryDir files;
    const QString fileName = files.filePath("earlier.sqlite");
    QVERIFY(writeInterruptedJournal(fileName, 3, dcReadings(5)));

    Widget window;
    window.show();
    action(window, "actionConnect")->trigger();
    fake()->emitOpened();
    auto *start = action(window, "actionStart");
    auto *stop = action(window, "actionStop");
    auto *bar = window.findChild<QToolBar *>("tbRecord");
    QVERIFY(!bar->actions().contains(start) && !bar->actions().contains(stop));
    emitReading("0.5");
    QCOMPARE(tableOf(window)->rowCount(), 1);

    QString question;
    answerNextMessageBox(&question, QMessageBox::Yes);
    window.openRecording(fileName);
    QCOMPARE(tableOf(window)->rowCount(), 5);
    QVERIFY(bar->actions().contains(start) && bar->actions().contains(stop));
    QVERIFY(start->isEnabled() && !stop->isEnabled());

    // Live readings of the file's function and of another reach the panel only.
    emitReading("9.25");
    emitReading("9.5", "AC V", &acVolts);
    QCOMPARE(window.findChild<QLineEdit *>("lcdPrimary")->text(), QStringLiteral("9.5"));
    QCOMPARE(column(window, 4), (QStringList{"1.000", "2.000", "3.000", "4.000", "5.000"}));
    // Imported rows are not the recording: no note about Sample points.
    QCOMPARE(note(window, "noteLimitReached"), QString());

    // Start asks before the file's rows go; No keeps them and recording paused.
    question.clear();
    answerNextMessageBox(&question, QMessageBox::No);
    start->trigger();
    QCOMPARE(question, QStringLiteral("Are you sure you want to delete this data?"));
    QCOMPARE(tableOf(window)->rowCount(), 5);
    QVERIFY(start->isEnabled() && !stop->isEnabled());
    emitReading("9.75");
    QCOMPARE(tableOf(window)->rowCount(), 5);

    answerNextMessageBox(&question, QMessageBox::Yes);
    start->trigger();
    QCOMPARE(tableOf(window)->rowCount(), 0);
    QVERIFY(!start->isEnabled() && stop->isEnabled());
    // A new recording: the imported rows counted nothing toward the three Sample points.
    for (const char *text : {"1.25", "1.5", "1.75", "2.0"})
        emitReading(text);
    QCOMPARE(column(window, 4), (QStringList{"1.25", "1.5", "1.75"}));
    QCOMPARE(column(window, 0), (QStringList{"1", "2", "3"}));
}

void tst_RecordingSession::samplePointsNote()
{
    options()->setInfinite(false);
    options()->setSamplePoints(3);
    Widget window;
    window.show();
    for (int i = 0; i < 3; ++i)
        emitReading(QString::number(i));
    QCOMPARE(note(window, "noteLimitReached"), QString());
    emitReading("3");
    QCOMPARE(note(window, "noteLimitReached"),
             QStringLiteral("Recording stopped at 3 readings (Sample points in Options)"));
    emitReading("4");
    QCOMPARE(tableOf(window)->rowCount(), 3);

    // A larger limit lets recording go on: the note goes.
    options()->setSamplePoints(1000);
    emitReading("5");
    QCOMPARE(tableOf(window)->rowCount(), 4);
    QCOMPARE(note(window, "noteLimitReached"), QString());

    // The thousands are grouped; Delete starts the recording again and the note goes.
    options()->setSamplePoints(0);
    emitReading("6");
    QCOMPARE(note(window, "noteLimitReached"),
             QStringLiteral("Recording stopped at 4 readings (Sample points in Options)"));
    QString question;
    answerNextMessageBox(&question, QMessageBox::Yes);
    action(window, "actionDelete")->trigger();
    QCOMPARE(note(window, "noteLimitReached"), QString());
    options()->setSamplePoints(1000);
    for (int i = 0; i < 1001; ++i)
        emitReading(QString::number(i));
    QCOMPARE(note(window, "noteLimitReached"),
             QStringLiteral("Recording stopped at 1,000 readings (Sample points in Options)"));
}

void tst_RecordingSession::functionChangeNote()
{
    Widget window;
    window.show();
    for (int i = 0; i < 356; ++i)
        emitReading(QString::number(i));
    QCOMPARE(note(window, "notePreviousRecording"), QString());
    emitReading("1.5", "AC V", &acVolts);
    QCOMPARE(tableOf(window)->rowCount(), 1);
    QCOMPARE(note(window, "notePreviousRecording"),
             QStringLiteral("The DC V recording (356 readings) was kept: Import opens it."));
    // The journal it names holds it.
    window.findChild<RecordingJournal *>()->flush();
    QCOMPARE(journalFiles().size(), 2);
    QCOMPARE(journalReadings(journalFiles().first()), qint64(356));

    // Deleting the new recording leaves nothing that follows on from the old one.
    QString question;
    answerNextMessageBox(&question, QMessageBox::Yes);
    action(window, "actionDelete")->trigger();
    QCOMPARE(note(window, "notePreviousRecording"), QString());
}

void tst_RecordingSession::stopPausesRecording()
{
    Widget window;
    window.show();
    action(window, "actionConnect")->trigger();
    fake()->emitOpened();
    emitReading("1");
    action(window, "actionStop")->trigger();
    emitReading("2");
    QCOMPARE(window.findChild<QLineEdit *>("lcdPrimary")->text(), QStringLiteral("2"));
    QCOMPARE(column(window, 4), QStringList{"1"});
    // Start goes on with the same recording: no question, numbering continues.
    action(window, "actionStart")->trigger();
    QVERIFY(!QApplication::activeModalWidget());
    emitReading("3");
    QCOMPARE(column(window, 0), (QStringList{"1", "2"}));
    QCOMPARE(column(window, 4), (QStringList{"1", "3"}));
}

void tst_RecordingSession::recordingsList()
{
    // Three journals, oldest first: 2 readings and 3 readings interrupted, 4 ended cleanly.
    const QDateTime start = QDateTime::currentDateTime();
    QStringList names;
    for (int count : {2, 3, 4}) {
        names << JournalFolder::newFileName(JournalFolder::path(), start.addSecs(count));
        QVERIFY(writeInterruptedJournal(names.last(), 3, dcReadings(count)));
        if (count == 4)
            QVERIFY(JournalFile::markEndedCleanly(names.last()));
    }
    // The newest interrupted one is offered at start; the other waits in the list.
    QString question;
    answerNextMessageBox(&question, QMessageBox::No);
    Widget window;
    window.show();
    QTRY_VERIFY(!question.isEmpty());

    QList<QStringList> listed;
    onNextModal("RecordingsDialog", [&](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Recordings"));
        auto *list = dialog->findChild<QTreeWidget *>("twRecordings");
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QStringList texts;
            for (int column = 1; column < 5; ++column)
                texts << list->topLevelItem(row)->text(column);
            listed << texts;
        }
        QTreeWidgetItem *item = list->topLevelItem(1);
        QTRY_VERIFY(!list->visualItemRect(item).isEmpty());
        // The view opens on a double click of the item the first click pressed.
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    });
    action(window, "actionImport")->trigger();
    // Newest first: the end is the last reading's time.
    auto endOf = [](int count) {
        return QDateTime::fromMSecsSinceEpoch(1797500000000LL + (count - 1) * 1500)
            .toString("yyyy-MM-dd hh:mm:ss");
    };
    QCOMPARE(listed, (QList<QStringList>{{endOf(4), "DC V", "4", ""},
                                         {endOf(3), "DC V", "3", ""},
                                         {endOf(2), "DC V", "2", "interrupted"}}));
    QCOMPARE(tableOf(window)->rowCount(), 3);
    // Opened to look at.
    emitReading("9.5");
    QCOMPARE(tableOf(window)->rowCount(), 3);

    // Other File... goes on to the file dialog.
    bool fileDialog = false;
    onNextModal("RecordingsDialog",
                [&](QWidget *dialog) { dialog->findChild<QPushButton *>("pbOtherFile")->click(); });
    onNextModal("QFileDialog", [&](QWidget *dialog) {
        fileDialog = true;
        static_cast<QDialog *>(dialog)->reject();
    });
    action(window, "actionImport")->trigger();
    QTRY_VERIFY(fileDialog);
    QCOMPARE(tableOf(window)->rowCount(), 3);
}

void tst_RecordingSession::closeEndsTheRecording()
{
    Widget window;
    window.show();
    for (int i = 0; i < 3; ++i)
        emitReading(QString::number(i));
    window.close();
    // Readings still queued while the window closes begin no journal of their own.
    emitReading("3");
    emitReading("4", "AC V", &acVolts);
    window.findChild<RecordingJournal *>()->flush();
    QCOMPARE(journalFiles().size(), 1);
    const JournalFile::Status status = JournalFile::status(journalFiles().first());
    QVERIFY(status.endedCleanly);
    QCOMPARE(status.readings, qint64(3));
}

QTEST_MAIN(tst_RecordingSession)
#include "tst_RecordingSession.moc"
