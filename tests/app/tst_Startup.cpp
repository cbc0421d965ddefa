// SPDX-License-Identifier: GPL-3.0-or-later
// The application process: an incomplete set of meter plug-ins ends it by itself; its command
// line prints help and version without a window and refuses what it does not know.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void incompletePluginsQuitSilently_data();
    void incompletePluginsQuitSilently();
    void commandLine_data();
    void commandLine();
};

void tst_Startup::incompletePluginsQuitSilently_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("no Lib directory") << QString() << QString();
    QTest::newRow("only some interfaces") << PARTIAL_METER << "libpartialmeter.so";
    QTest::newRow("versioned name does not qualify") << FAKE_METER << "libfakemeter.so.1";
}

void tst_Startup::incompletePluginsQuitSilently()
{
    QFETCH(QString, plugin);
    QFETCH(QString, fileName);

    QTemporaryDir appDir;
    QVERIFY(appDir.isValid());
    const QString executable = appDir.filePath("DV215340");
    QVERIFY(QFile::copy(APP_EXECUTABLE, executable));
    if (!plugin.isEmpty()) {
        QVERIFY(QDir(appDir.path()).mkdir("Lib"));
        QVERIFY(QFile::copy(plugin, appDir.filePath("Lib/" + fileName)));
    }

    QProcess app;
    app.setProgram(executable);
    app.setWorkingDirectory(appDir.path());
    app.start();
    QVERIFY(app.waitForStarted());
    QVERIFY2(app.waitForFinished(30000), "the application did not end by itself");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY(!QFile::exists(appDir.filePath("options.xml")));
}

void tst_Startup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString usage = "Usage: dv215340 [OPTION]... [FILE]\n";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("-h after a file") << QStringList{"run.csv", "-h"} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "dv215340 1.03\n" << QString();
    QTest::newRow("unknown option")
        << QStringList{"--frobnicate"} << 2 << QString()
        << "dv215340: unknown option '--frobnicate' (dv215340 --help lists the options)\n";
    QTest::newRow("two files") << QStringList{"a.csv", "b.csv"} << 2 << QString()
                               << "dv215340: one recording at a time: 'b.csv' is one too many\n";
    QTest::newRow("a file named like an option, after --")
        << QStringList{"--", "--help", "--version"} << 2 << QString()
        << "dv215340: one recording at a time: '--version' is one too many\n";
}

void tst_Startup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Help and version come without a window: no display at all is needed for them. The
    // errors come before a window too; the off-screen platform stands in for the display.
    const bool printsOnly = exitCode == 0;
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    if (printsOnly)
        environment.remove("QT_QPA_PLATFORM");
    app.setProcessEnvironment(environment);
    app.start(APP_EXECUTABLE, arguments);
    QVERIFY(app.waitForStarted());
    QVERIFY2(app.waitForFinished(30000), "the application did not end by itself");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), exitCode);
    const QString printed = QString::fromLocal8Bit(app.readAllStandardOutput());
    QVERIFY2(printed.startsWith(out), qPrintable(printed));
    QCOMPARE(out.isEmpty(), printed.isEmpty());
    // The program's own complaint is one line, the last; the toolkit may have said more.
    const QStringList complaints =
        QString::fromLocal8Bit(app.readAllStandardError()).split('\n').filter("dv215340");
    QCOMPARE(complaints.join('\n'), err.trimmed());
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_Startup.moc"
