// SPDX-License-Identifier: GPL-3.0-or-later
// The Export action: the recorded table written to a workbook, and what the user is told.
#include "FakeMeterControl.h"
#include "IMyDmm.h"
#include "TestSupport.h"
#include "Widget.h"
#include "XlsReader.h"

#include <QAction>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class tst_Export : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesTheTable();
    void failureIsReported();
    void cancelWritesNothing();
    void typedNameGetsTheSuffix_data();
    void typedNameGetsTheSuffix();
    void replacingIsAskedForTheCompletedName();
};

void tst_Export::init()
{
    fake()->reset();
    qobject_cast<IMyDmm *>(fakeRoot())->setInfinite(true);
}

void tst_Export::writesTheTable()
{
    Widget window;
    for (const char *value : {"1.250", "-0.004", "OL"})
        emitReading(value);
    QTemporaryDir dir;
    const QString fileName = dir.filePath("run.xls");
    answerNextFileDialog(fileName);
    QString question;
    answerNextMessageBox(&question, QMessageBox::No);
    window.findChild<QAction *>("actionExport")->trigger();
    QCOMPARE(
        question,
        QStringLiteral("The datas is exported successfully.\r\nDo you want to open this file?"));

    const QJsonObject sheet = XlsReader::read(fileName);
    QCOMPARE(sheet.value("rows").toInt(), 4);
    QCOMPARE(sheet.value("columns").toInt(), 6);
    const QStringList titles = {"No.", "Date/Time", "Function", "Range", "Value", "Unit"};
    for (int column = 0; column < 6; ++column)
        QCOMPARE(XlsReader::cell(sheet, 0, column).value("value").toString(), titles.at(column));
    QCOMPARE(XlsReader::cell(sheet, 3, 0).value("value").toDouble(), 3.0);
    QCOMPARE(XlsReader::cell(sheet, 3, 0).value("type").toString(), QStringLiteral("number"));
    QCOMPARE(XlsReader::cell(sheet, 1, 1).value("value").toString(),
             QStringLiteral("2026-12-17 08:30:00"));
    QCOMPARE(XlsReader::cell(sheet, 2, 4).value("value").toString(), QStringLiteral("-0.004"));
    QCOMPARE(XlsReader::cell(sheet, 3, 4).value("value").toString(), QStringLiteral("OL"));
    QCOMPARE(XlsReader::cell(sheet, 2, 4).value("format").toString(), QStringLiteral("@"));
}

void tst_Export::failureIsReported()
{
    Widget window;
    emitReading("1.0");
    QTemporaryDir dir;
    answerNextFileDialog(dir.filePath("missing/run.xls"));
    QString message;
    answerNextMessageBox(&message);
    window.findChild<QAction *>("actionExport")->trigger();
    QCOMPARE(message, QStringLiteral("The datas is exported failed."));
    QVERIFY(!QFile::exists(dir.filePath("missing/run.xls")));
}

void tst_Export::cancelWritesNothing()
{
    Widget window;
    QTemporaryDir dir;
    answerNextFileDialog(QString());
    window.findChild<QAction *>("actionExport")->trigger();
    QVERIFY(QDir(dir.path()).isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_Export::typedNameGetsTheSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    QTest::newRow("no suffix") << "run"
                               << "run.xls";
    QTest::newRow("the filter's suffix") << "run.xls"
                                         << "run.xls";
    QTest::newRow("the filter's suffix in capitals") << "run.XLS"
                                                     << "run.XLS";
    // A dot inside a name is part of it: "run.2024" is not a file type.
    QTest::newRow("another suffix") << "run.2024"
                                    << "run.2024.xls";
    QTest::newRow("a trailing dot") << "run."
                                    << "run.xls";
}

void tst_Export::replacingIsAskedForTheCompletedName()
{
    // "run" would write run.xls: replacing that file is asked about before anything is written.
    Widget window;
    emitReading("1.0");
    QTemporaryDir dir;
    QFile old(dir.filePath("run.xls"));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    QString asked;
    onNextModal("QFileDialog", [&](QWidget *modal) {
        answerNextMessageBox(&asked, QMessageBox::No);
        modal->findChild<QLineEdit *>("fileNameEdit")->setText(dir.filePath("run"));
        static_cast<QDialog *>(modal)->accept();
        // Not replacing leaves the dialog open: the user cancels it then.
        static_cast<QDialog *>(modal)->reject();
    });
    window.findChild<QAction *>("actionExport")->trigger();
    QCOMPARE(asked, QStringLiteral("run.xls already exists.\nDo you want to replace it?"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
}

void tst_Export::typedNameGetsTheSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    Widget window;
    emitReading("1.0");
    QTemporaryDir dir;
    answerNextFileDialog(dir.filePath(typed));
    QString question;
    answerNextMessageBox(&question, QMessageBox::No);
    window.findChild<QAction *>("actionExport")->trigger();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    QCOMPARE(XlsReader::read(dir.filePath(written)).value("rows").toInt(), 2);
}

QTEST_MAIN(tst_Export)
#include "tst_Export.moc"
