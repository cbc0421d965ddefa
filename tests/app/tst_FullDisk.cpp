// SPDX-License-Identifier: GPL-3.0-or-later
// Saving onto a really full file system, or onto something that is no file: the workbook export
// and the chart image through the window leave the old file as it was and nothing partial beside
// it, and say that they failed. And what a replaced workbook keeps.
#include "DMMChart.h"
#include "FakeMeterControl.h"
#include "FullFileSystem.h"
#include "IMyDmm.h"
#include "ModalAnswerer.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void record(int count)
{
    for (int i = 0; i < count; ++i)
        emitReading(QString::number(i * 0.001, 'f', 3));
}

// Triggers the action and answers its file dialog with name. Every message box on the way is
// answered and its text kept in messages: replacing an existing file with Yes, the export's
// question with No.
void saveAs(Widget &window, const char *action, const QString &name, QStringList *messages)
{
    answerNextFileDialog(name);
    const ModalAnswerer boxes("QMessageBox", [messages](QWidget *modal) {
        auto *box = static_cast<QMessageBox *>(modal);
        if (!box->isVisible())
            return;
        *messages << box->text();
        const bool replace = box->text().contains(QLatin1String("already exists"));
        QAbstractButton *button = box->button(replace ? QMessageBox::Yes : QMessageBox::No);
        (button ? button : box->button(QMessageBox::Ok))->click();
    });
    window.findChild<QAction *>(action)->trigger();
}

} // namespace

class tst_FullDisk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keepsTheOldFile_data();
    void keepsTheOldFile();
    void ontoNoFileFails_data();
    void ontoNoFileFails();
    void replacedWorkbookKeepsOwnerGroupAndMode();
};

void tst_FullDisk::init()
{
    fake()->reset();
    qobject_cast<IMyDmm *>(fakeRoot())->setInfinite(true);
}

void tst_FullDisk::keepsTheOldFile_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dual");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("failure");

    const QString failed = QStringLiteral("The datas is exported failed.");
    QTest::newRow("workbook") << QByteArray("actionExport") << "run.xls" << false
                              << QStringList{"run.xls"} << failed;
    // Followed by the names of the files not written, one a line.
    const QString imageFailed = QStringLiteral("The chart image could not be saved:");
    QTest::newRow("chart image") << QByteArray("actionSaveImage") << "chart.jpg" << false
                                 << QStringList{"chart.jpg"} << imageFailed;
    QTest::newRow("both chart images") << QByteArray("actionSaveImage") << "chart.jpg" << true
                                       << QStringList{"chart_1.jpg", "chart_2.jpg"} << imageFailed;
}

void tst_FullDisk::keepsTheOldFile()
{
    QFETCH(QByteArray, action);
    QFETCH(QString, name);
    QFETCH(bool, dual);
    QFETCH(QStringList, files);
    QFETCH(QString, failure);

    FullFileSystem disk(1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.reason()));
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    record(50);
    // After the readings, which show the second chart only for dual-display readings.
    window.findChild<DMMChart *>("chart2")->setVisible(dual);
    QCoreApplication::processEvents();

    // A good file first, while there is room.
    QStringList messages;
    saveAs(window, action.constData(), disk.filePath(name), &messages);
    QMap<QString, QByteArray> before;
    for (const QString &file : files) {
        before.insert(file, contents(disk.filePath(file)));
        QVERIFY2(!before.value(file).isEmpty(), qPrintable(file));
    }

    // Different contents, a full disk, and the same name again.
    record(100);
    window.findChild<DMMChart *>("chart2")->setVisible(dual);
    window.repaint();
    QCoreApplication::processEvents();
    QVERIFY(disk.fill());
    messages.clear();
    saveAs(window, action.constData(), disk.filePath(name), &messages);

    // Replacing the chosen file is asked about (in dual display the chosen name itself is
    // never written); then the failure is reported, for images with the files not written.
    QStringList expected;
    if (files.contains(name))
        expected << QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(name);
    if (action == "actionSaveImage") {
        for (const QString &file : files)
            failure += '\n' + disk.filePath(file);
    }
    expected << failure;
    QCOMPARE(messages, expected);
    for (const QString &file : files)
        QCOMPARE(contents(disk.filePath(file)), before.value(file));
    // Nothing partial and no temporary file beside them.
    QStringList remaining = files + QStringList{"fill"};
    remaining.sort();
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), remaining);
}

void tst_FullDisk::ontoNoFileFails_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("failure");

    const QString exportFailed = QStringLiteral("The datas is exported failed.");
    const QString imageFailed = QStringLiteral("The chart image could not be saved:\n");
    QTest::newRow("workbook onto a FIFO") << QByteArray("actionExport") << "run.xls"
                                          << "fifo" << exportFailed;
    QTest::newRow("workbook onto a link to /dev/null") << QByteArray("actionExport") << "run.xls"
                                                       << "/dev/null" << exportFailed;
    QTest::newRow("chart image onto a FIFO") << QByteArray("actionSaveImage") << "chart.jpg"
                                             << "fifo" << imageFailed;
    QTest::newRow("chart image onto a link to /dev/null")
        << QByteArray("actionSaveImage") << "chart.jpg"
        << "/dev/null" << imageFailed;
}

// A FIFO or a device is no file to replace: the save fails as on a full disk, the user is told,
// and the FIFO or the link stays as it was.
void tst_FullDisk::ontoNoFileFails()
{
    QFETCH(QByteArray, action);
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(QString, failure);
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    record(5);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(name);
    const QByteArray path = QFile::encodeName(fileName);
    if (target == "fifo")
        QVERIFY(mkfifo(path.constData(), 0600) == 0);
    else
        QVERIFY(symlink(QFile::encodeName(target).constData(), path.constData()) == 0);
    struct stat before = {};
    QVERIFY(lstat(path.constData(), &before) == 0);

    QStringList messages;
    saveAs(window, action.constData(), fileName, &messages);
    if (failure.endsWith('\n'))
        failure += fileName;
    QCOMPARE(messages,
             (QStringList{name + " already exists.\nDo you want to replace it?", failure}));
    struct stat after = {};
    QVERIFY(lstat(path.constData(), &after) == 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{name});
}

// A workbook shared with a group stays shared with it when root exports over it.
void tst_FullDisk::replacedWorkbookKeepsOwnerGroupAndMode()
{
    if (geteuid() != 0)
        QSKIP("only root may give a file to another user");
    const group *staff = getgrnam("staff");
    if (!staff)
        QSKIP("there is no group staff here");
    Widget window;
    record(5);
    QTemporaryDir dir;
    const QString fileName = dir.filePath("run.xls");
    {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    const QByteArray path = QFile::encodeName(fileName);
    QVERIFY(chown(path.constData(), 65534, staff->gr_gid) == 0);
    QVERIFY(chmod(path.constData(), 0660) == 0);

    QStringList messages;
    saveAs(window, "actionExport", fileName, &messages);
    QCOMPARE(
        messages.value(1),
        QStringLiteral("The datas is exported successfully.\r\nDo you want to open this file?"));
    struct stat status = {};
    QVERIFY(stat(path.constData(), &status) == 0);
    QCOMPARE(status.st_uid, uid_t(65534));
    QCOMPARE(status.st_gid, staff->gr_gid);
    QCOMPARE(status.st_mode & 07777, mode_t(0660));
    QVERIFY(contents(fileName).startsWith("\xD0\xCF\x11\xE0"));
}

QTEST_MAIN(tst_FullDisk)
#include "tst_FullDisk.moc"
