// SPDX-License-Identifier: GPL-3.0-or-later
// The application process with an incomplete set of meter plug-ins ends by itself.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void incompletePluginsQuitSilently_data();
    void incompletePluginsQuitSilently();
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

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_Startup.moc"
