// The second language comes from OTHER.qm in the working directory, and only for "OTHER".
#include "installTranslation.h"

#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

class tst_Translation : public QObject
{
    Q_OBJECT

private slots:
    void lookedUpInTheWorkingDirectory_data();
    void lookedUpInTheWorkingDirectory();
};

void tst_Translation::lookedUpInTheWorkingDirectory_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("fileInWorkingDirectory");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("connect");

    QTest::newRow("other, file present") << "OTHER" << true << true << QString::fromUtf8("连接");
    QTest::newRow("other, file elsewhere") << "OTHER" << false << true << "Connect";
    QTest::newRow("letter case differs") << "other" << true << false << "Connect";
    QTest::newRow("english") << "EN" << true << false << "Connect";
    QTest::newRow("empty") << "" << true << false << "Connect";
}

void tst_Translation::lookedUpInTheWorkingDirectory()
{
    QFETCH(QString, language);
    QFETCH(bool, fileInWorkingDirectory);
    QFETCH(bool, installed);
    QFETCH(QString, connect);

    QTemporaryDir workDir;
    if (fileInWorkingDirectory)
        QVERIFY(QFile::copy(TRANSLATION_FILE, workDir.filePath("OTHER.qm")));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));

    QTranslator translator;
    QCOMPARE(installTranslation(QCoreApplication::instance(), &translator, language), installed);
    QDir::setCurrent(previous);
    QCOMPARE(QCoreApplication::translate("Widget", "Connect"), connect);
    QCoreApplication::removeTranslator(&translator);
}

QTEST_GUILESS_MAIN(tst_Translation)
#include "tst_Translation.moc"
