// SPDX-License-Identifier: GPL-3.0-or-later
// The window ended by a signal closes as its close button would, saving its settings where the
// build says: beside a program built in place, always the user's own file once installed.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Holds one option and no Geometry, so a Geometry found later can only come from the program's own
// save.
QByteArray settingsWith(int samplePoints)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options>\n    <SamplePoints>" +
           QByteArray::number(samplePoints) + "</SamplePoints>\n</options>\n";
}

// A missing file gives a marker text instead of an empty array, so one comparison can tell absent,
// empty and changed files apart.
QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// A failed check returns from this helper only; the test is marked as failed, but its caller
// carries on.
void writeFile(const QString &fileName, const QByteArray &data)
{
    QVERIFY(QDir().mkpath(QFileInfo(fileName).absolutePath()));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

// Whether the process has its own handler for the signal yet (the caught-signals mask).
bool catches(qint64 pid, int signalNumber)
{
    // A status file that cannot be opened counts as not caught yet, so the caller keeps polling
    // until its timeout.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // The mask is hexadecimal after a label of seven characters, with signal n at bit n - 1. For
    // SIGTERM, 15, the shift is 14, so a mask of 4000 gives 1.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    return false;
}

} // namespace

// Each row builds a small home and application folder, starts a real program there, signals it
// once its handler is installed, and then reads the files it left. The rows differ in the build,
// the signal and which settings files exist beforehand.
class tst_Termination : public QObject
{
    Q_OBJECT

private slots:
    void signalSavesSettings_data();
    void signalSavesSettings();
};

void tst_Termination::signalSavesSettings_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("besidePoints"); // 0: no file beside the program
    QTest::addColumn<int>("userPoints");   // 0: no file in the user's folder
    QTest::addColumn<QString>("savedTo");  // "beside" or "user"
    QTest::addColumn<int>("savedPoints");  // 0: the default, whatever it is

    QTest::newRow("built in place, SIGTERM")
        << INPLACE_EXECUTABLE << SIGTERM << 42 << 0 << "beside" << 42;
    QTest::newRow("built in place, SIGINT")
        << INPLACE_EXECUTABLE << SIGINT << 42 << 0 << "beside" << 42;
    QTest::newRow("built in place, SIGHUP")
        << INPLACE_EXECUTABLE << SIGHUP << 42 << 0 << "beside" << 42;
    // The two files disagree on purpose: 42 in the result shows that the user's file was read,
    // where 7 would betray the one beside the program.
    QTest::newRow("installed, user file read and written")
        << INSTALLED_EXECUTABLE << SIGTERM << 7 << 42 << "user" << 42;
    // With no user file to read, the test only requires that the 7 beside the program did not find
    // its way into the saved settings.
    QTest::newRow("installed, file beside the program ignored")
        << INSTALLED_EXECUTABLE << SIGTERM << 7 << 0 << "user" << 0;
}

void tst_Termination::signalSavesSettings()
{
    QFETCH(QString, program);
    QFETCH(int, signalNumber);
    QFETCH(int, besidePoints);
    QFETCH(int, userPoints);
    QFETCH(QString, savedTo);
    QFETCH(int, savedPoints);

    QTemporaryDir base;
    QVERIFY(base.isValid());
    QDir dir(base.path());
    QVERIFY(dir.mkpath("app/Lib") && dir.mkpath("home") && dir.mkpath("run"));
    const QString executable = dir.filePath("app/DV215340");
    QVERIFY(QFile::copy(program, executable));
    QVERIFY(QFile::copy(FAKE_METER, dir.filePath("app/Lib/libfakemeter.so")));
    const QString besideFile = dir.filePath("app/options.xml");
    const QString userFile = dir.filePath("home/.config/DV215340/options.xml");
    // Zero doubles as "no file", so a row cannot ask for a file holding zero points.
    if (besidePoints)
        writeFile(besideFile, settingsWith(besidePoints));
    if (userPoints)
        writeFile(userFile, settingsWith(userPoints));
    const QByteArray besideBefore = contents(besideFile);

    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables lead into the temporary folder, which keeps the program away from the real
    // settings of whoever runs the test.
    environment.insert("HOME", dir.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
    window.setProcessEnvironment(environment);
    window.setProcessChannelMode(QProcess::ForwardedChannels);
    // Neither the application folder nor the home, so a settings file written relative to the
    // working directory would not pass for a correct save.
    window.setWorkingDirectory(dir.filePath("run"));
    window.start(executable, QStringList());
    QVERIFY(window.waitForStarted());
    // A signal before the handler is in place would end the process at once.
    QTRY_VERIFY_WITH_TIMEOUT(catches(window.processId(), signalNumber), 30000);
    QCOMPARE(::kill(window.processId(), signalNumber), 0);
    QVERIFY2(window.waitForFinished(30000), "the window did not close");
    // A process killed by the signal itself would be reported as CrashExit, so this shows that the
    // handler led to an ordinary end.
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 0);

    const QByteArray saved = contents(savedTo == "beside" ? besideFile : userFile);
    QVERIFY2(saved.contains("<Geometry>"), saved.constData());
    // The closing "<" ends the number, so 42 does not match 420.
    if (savedPoints)
        QVERIFY2(saved.contains("<SamplePoints>" + QByteArray::number(savedPoints) + "<"),
                 saved.constData());
    else
        QVERIFY2(!saved.contains("<SamplePoints>" + QByteArray::number(besidePoints) + "<"),
                 saved.constData());
    // The place not chosen has to stay as it was: the file beside the program unchanged, or the
    // user's file never created.
    if (savedTo == "user") {
        QCOMPARE(contents(besideFile), besideBefore);
    } else {
        QCOMPARE(contents(userFile), QByteArray("<absent>"));
    }
    // Nothing but the settings file beside the program: no temporary left behind.
    QStringList expected = {"DV215340", "Lib"};
    // The names stay in sorted order, as entryList() returns them. A row that saves beside the
    // program without a file there at the start would need options.xml added here too.
    if (besidePoints)
        expected << "options.xml";
    QCOMPARE(
        QDir(dir.filePath("app")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        expected);
}

// The windows belong to the child processes; the test itself needs just the core application for
// QProcess and its waits.
QTEST_GUILESS_MAIN(tst_Termination)
#include "tst_Termination.moc"
