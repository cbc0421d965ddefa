// SPDX-License-Identifier: GPL-3.0-or-later
// Journals of several windows: a killed window's recording is offered at the next start although
// another window wrote a newer one, which pruning leaves alone while that window runs; a window
// ended by a signal while it asks, or a start that quits for want of plug-ins, leaves the
// interrupted recording for the next start.
#include "FakeMeterControl.h"
#include "IMyDmm.h"
#include "JournalFile.h"
#include "JournalFixture.h"
#include "JournalFolder.h"
#include "RecordingJournal.h"
#include "SignalPipe.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <cstdio>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Says "asking" once the window's question is open.
void sayWhenAsking(QTimer *poll)
{
    QObject::connect(poll, &QTimer::timeout, [poll] {
        if (QApplication::activeModalWidget()) {
            poll->stop();
            say("asking");
        }
    });
    poll->start(20);
}

// A window that records count readings, says "recorded" once they are on disk, and goes on
// running until it is killed; "asking" when it asks about an interrupted recording.
int recordAsChild(int count)
{
    qobject_cast<IMyDmm *>(fakeRoot())->setInfinite(true);
    Widget window;
    window.show();
    for (int i = 0; i < count; ++i)
        emitReading(QString::number(i));
    window.findChild<RecordingJournal *>()->flush();
    say("recorded");
    QTimer poll;
    sayWhenAsking(&poll);
    return QApplication::exec();
}

// A window as the program runs it, signals included, that says "asking" once its question is
// open.
int askAsChild()
{
    SignalPipe signalPipe({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&signalPipe, &SignalPipe::received, qApp, &QApplication::closeAllWindows);
    Widget window;
    window.show();
    QTimer poll;
    sayWhenAsking(&poll);
    return QApplication::exec();
}

class Child
{
public:
    explicit Child(const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), arguments);
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits for the child to say line.
    bool waitFor(const QByteArray &line)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_output.contains(line + '\n') && clock.elapsed() < 60000) {
            if (!m_process.waitForReadyRead(100) && m_process.state() == QProcess::NotRunning)
                return false;
            m_output += m_process.readAllStandardOutput();
        }
        return m_output.contains(line + '\n');
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

class tst_JournalWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void killedWindowOfferedBesideARunningOne();
    void signalWhileAskingLeavesItForNextStart_data();
    void signalWhileAskingLeavesItForNextStart();
    void startWithoutPluginsAsksNothing();
};

void tst_JournalWindows::init()
{
    QFile::remove(QCoreApplication::applicationDirPath() + "/options.xml");
    fake()->reset();
    clearJournals();
}

void tst_JournalWindows::killedWindowOfferedBesideARunningOne()
{
    // The first window is killed after 5 readings; the second, started after it, records 7
    // and goes on running: its journal is the newest and still open.
    Child killed({"record", "5"});
    QVERIFY(killed.waitFor("recorded"));
    killed.process().kill();
    QVERIFY(killed.process().waitForFinished());
    const QString killedJournal = journalFiles().value(0);
    // It asks about the killed one, and leaves it unanswered.
    Child running({"record", "7"});
    QVERIFY(running.waitFor("recorded"));
    QVERIFY(running.waitFor("asking"));
    QCOMPARE(journalFiles().size(), 2);
    const QString runningJournal = journalFiles().last();
    QVERIFY(runningJournal != killedJournal);
    QVERIFY(JournalFile::held(runningJournal));
    QVERIFY(!JournalFile::held(killedJournal));

    QString question;
    answerNextMessageBox(&question, QMessageBox::Yes);
    Widget window;
    window.show();
    QTRY_VERIFY(!question.isEmpty());
    QVERIFY2(question.contains("(5 readings) was interrupted"), qPrintable(question));
    QVERIFY2(!question.contains("Also interrupted"), qPrintable(question));
    QCOMPARE(window.findChild<QTableView *>("tv")->model()->rowCount(), 5);
    QVERIFY(JournalFile::status(killedJournal).endedCleanly);

    // Pruning down to nothing removes every journal but the one the running window writes.
    JournalFolder::prune(JournalFolder::path(), QString(), 0);
    QCOMPARE(journalFiles(), QStringList{runningJournal});

    running.process().kill();
    QVERIFY(running.process().waitForFinished());
    const JournalFile::Status status = JournalFile::status(runningJournal);
    QVERIFY(status.readable && !status.endedCleanly);
    QCOMPARE(status.readings, qint64(7));
}

void tst_JournalWindows::signalWhileAskingLeavesItForNextStart_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void tst_JournalWindows::signalWhileAskingLeavesItForNextStart()
{
    QFETCH(int, signalNumber);
    const QString name =
        JournalFolder::newFileName(JournalFolder::path(), QDateTime::currentDateTime());
    Reading reading;
    reading.function = QStringLiteral("DC V");
    reading.valueText = QStringLiteral("1.000");
    QVERIFY(writeInterruptedJournal(name, 3, {reading, reading}));

    Child asking({"ask"});
    QVERIFY(asking.waitFor("asking"));
    QCOMPARE(::kill(asking.process().processId(), signalNumber), 0);
    QVERIFY(asking.process().waitForFinished(30000));
    QCOMPARE(asking.process().exitStatus(), QProcess::NormalExit);
    QVERIFY(!JournalFile::status(name).endedCleanly);

    // The next start asks again.
    QString question;
    answerNextMessageBox(&question, QMessageBox::No);
    Widget window;
    window.show();
    QTRY_VERIFY(!question.isEmpty());
    QVERIFY2(question.contains("(2 readings) was interrupted"), qPrintable(question));
    QVERIFY(JournalFile::status(name).endedCleanly);
}

void tst_JournalWindows::startWithoutPluginsAsksNothing()
{
    const QString name =
        JournalFolder::newFileName(JournalFolder::path(), QDateTime::currentDateTime());
    Reading reading;
    reading.function = QStringLiteral("DC V");
    QVERIFY(writeInterruptedJournal(name, 3, {reading}));
    // The program alone, without its Lib/, quits at its first turn.
    QTemporaryDir appDir;
    const QString executable = appDir.filePath("DV215340");
    QVERIFY(QFile::copy(APP_EXECUTABLE, executable));
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(executable, QStringList());
    QVERIFY(app.waitForFinished(30000));
    QCOMPARE(app.exitCode(), 0);
    QVERIFY(!JournalFile::status(name).endedCleanly);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "record") == 0)
        return recordAsChild(QByteArray(argv[2]).toInt());
    if (argc > 1 && qstrcmp(argv[1], "ask") == 0)
        return askAsChild();
    tst_JournalWindows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_JournalWindows.moc"
