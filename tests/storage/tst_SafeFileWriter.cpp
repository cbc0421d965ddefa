// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-or-absent writing: a full disk, what it replaces and what it refuses, and the temporaries
// that kills and power cuts leave. Also run with unnamed temporaries refused (named ones then).
#include "FullFileSystem.h"
#include "SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Set in a child's environment: it writes the file it names and hangs before finishing.
const char hangVariable[] = "DMM_WRITER_HANG";

bool writeBytes(const QString &fileName, const QByteArray &data)
{
    return SafeFileWriter::write(
        fileName, [&](QIODevice &device) { return device.write(data) == data.size(); });
}

void writePlain(const QString &fileName, const QByteArray &data)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
}

QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// Every name in the folder, hidden ones too, sorted.
QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

mode_t modeOf(const QString &fileName)
{
    struct stat status = {};
    lstat(QFile::encodeName(fileName).constData(), &status);
    return status.st_mode;
}

// A process id that was in use a moment ago and is free now.
qint64 goneProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// The child's side: a write that stops in the middle until it is killed.
int hangWhileWriting(const QString &fileName)
{
    return SafeFileWriter::write(fileName,
                                 [](QIODevice &device) {
                                     if (device.write(QByteArray(100000, 'n')) != 100000)
                                         return false;
                                     std::fputs("partly written\n", stdout);
                                     std::fflush(stdout);
                                     char line[8];
                                     return std::fgets(line, sizeof line, stdin) != nullptr;
                                 })
               ? 0
               : 1;
}

} // namespace

class tst_SafeFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskKeepsTheOldFile();
    void replacesWholeAndKeepsTheMode();
    void newFileGetsTheUsualMode();
    void keepsOwnerAndGroup();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void writesThroughASymbolicLink_data();
    void writesThroughASymbolicLink();
    void refusesALinkPlantedInASharedFolder();
    void removesAbandonedTemporaries();
    void killLeavesNoTemporary();
    void longNameStillGetsATemporary();
};

// No room and no inode left for the temporary: the old file stays and nothing is left beside it.
void tst_SafeFileWriter::fullDiskKeepsTheOldFile()
{
    FullFileSystem disk(64, 16);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.reason()));
    const QString fileName = disk.filePath(QStringLiteral("options.xml"));
    const QByteArray old(200, 'o');
    writePlain(fileName, old);
    QVERIFY(disk.fill());
    QVERIFY(disk.takeInodes());
    const QStringList before = entries(disk.path());

    QVERIFY(!writeBytes(fileName, QByteArray(100, 'n')));
    QCOMPARE(contents(fileName), old);
    QCOMPARE(entries(disk.path()), before);
}

void tst_SafeFileWriter::replacesWholeAndKeepsTheMode()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath("run.xls");
    writePlain(fileName, QByteArray(5000, 'o'));
    QVERIFY(chmod(QFile::encodeName(fileName).constData(), 0604) == 0);

    QVERIFY(writeBytes(fileName, "new"));
    QCOMPARE(contents(fileName), QByteArray("new"));
    QCOMPARE(modeOf(fileName) & 07777, mode_t(0604));
    QCOMPARE(entries(dir.path()), QStringList{"run.xls"});

    // A failing producer leaves the file as it was.
    QVERIFY(!SafeFileWriter::write(fileName, [](QIODevice &device) {
        device.write("half");
        return false;
    }));
    QCOMPARE(contents(fileName), QByteArray("new"));
    QCOMPARE(entries(dir.path()), QStringList{"run.xls"});
}

void tst_SafeFileWriter::newFileGetsTheUsualMode()
{
    QTemporaryDir dir;
    const mode_t previous = umask(027);
    const bool written = writeBytes(dir.filePath("chart.jpg"), "new");
    umask(previous);
    QVERIFY(written);
    QCOMPARE(modeOf(dir.filePath("chart.jpg")) & 07777, mode_t(0640));
    QCOMPARE(entries(dir.path()), QStringList{"chart.jpg"});
}

// A file shared with a group stays shared with it after a save by its owner's administrator.
void tst_SafeFileWriter::keepsOwnerAndGroup()
{
    if (geteuid() != 0)
        QSKIP("only root may give a file to another user");
    const group *staff = getgrnam("staff");
    if (!staff)
        QSKIP("there is no group staff here");
    QTemporaryDir dir;
    const QString fileName = dir.filePath("run.xls");
    writePlain(fileName, "old");
    const QByteArray path = QFile::encodeName(fileName);
    QVERIFY(chown(path.constData(), 65534, staff->gr_gid) == 0);
    QVERIFY(chmod(path.constData(), 0660) == 0);

    QVERIFY(writeBytes(fileName, "new"));
    struct stat status = {};
    QVERIFY(stat(path.constData(), &status) == 0);
    QCOMPARE(status.st_uid, uid_t(65534));
    QCOMPARE(status.st_gid, staff->gr_gid);
    QCOMPARE(status.st_mode & 07777, mode_t(0660));
    QCOMPARE(contents(fileName), QByteArray("new"));
}

void tst_SafeFileWriter::refusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("device") << "device";
    QTest::newRow("link to a FIFO") << "link to fifo";
    QTest::newRow("link into a missing folder") << "dangling link";
    QTest::newRow("loop of links") << "loop";
}

// Such a name fails as a full disk does: nothing is written, nothing replaced or left beside it.
void tst_SafeFileWriter::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString fileName = dir.filePath("run.xls");
    const QByteArray path = QFile::encodeName(fileName);
    const QByteArray fifo = QFile::encodeName(dir.filePath("fifo"));
    if (kind == "fifo")
        QVERIFY(mkfifo(path.constData(), 0600) == 0);
    else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("run.xls"));
    else if (kind == "device" && geteuid() != 0)
        QSKIP("only root may make a device node");
    else if (kind == "device")
        QVERIFY(mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0);
    else if (kind == "link to fifo")
        QVERIFY(mkfifo(fifo.constData(), 0600) == 0 && symlink("fifo", path.constData()) == 0);
    else if (kind == "loop")
        QVERIFY(symlink("other", path.constData()) == 0 &&
                symlink("run.xls", QFile::encodeName(dir.filePath("other")).constData()) == 0);
    else
        QVERIFY(symlink("gone/run.xls", path.constData()) == 0);
    const QStringList before = entries(dir.path());
    const mode_t type = modeOf(fileName) & S_IFMT;

    QVERIFY(!writeBytes(fileName, "new"));
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(modeOf(fileName) & S_IFMT, type);
    if (kind == "link to fifo")
        QVERIFY(S_ISFIFO(modeOf(dir.filePath("fifo"))));
}

void tst_SafeFileWriter::writesThroughASymbolicLink_data()
{
    QTest::addColumn<QString>("linkTarget"); // as the link names it, relative to the folder
    QTest::addColumn<bool>("existing");

    QTest::newRow("to a file") << "data/run.xls" << true;
    QTest::newRow("to a name not taken yet") << "data/run.xls" << false;
    QTest::newRow("through another link") << "chain" << true;
    QTest::newRow("through another link, to a name not taken yet") << "chain" << false;
    QTest::newRow("absolute, to a name not taken yet") << "<absolute>" << false;
}

// The user's link stays a link; the file it leads to is replaced, or made where it is missing.
void tst_SafeFileWriter::writesThroughASymbolicLink()
{
    QFETCH(QString, linkTarget);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("data"));
    const QString file = dir.filePath("data/run.xls");
    if (existing)
        writePlain(file, "old");
    QStringList names = {"data", "run.xls"};
    if (linkTarget == "chain") {
        QVERIFY(QFile::link("data/run.xls", dir.filePath("chain")));
        names.prepend("chain");
    }
    QCOMPARE(symlink(QFile::encodeName(linkTarget == "<absolute>" ? file : linkTarget).constData(),
                     QFile::encodeName(dir.filePath("run.xls")).constData()),
             0);

    QVERIFY(writeBytes(dir.filePath("run.xls"), "new"));
    QVERIFY(S_ISLNK(modeOf(dir.filePath("run.xls"))));
    QCOMPARE(contents(file), QByteArray("new"));
    QCOMPARE(entries(dir.path()), names);
    QCOMPARE(entries(dir.filePath("data")), QStringList{"run.xls"});
}

// A link another user left in a shared sticky folder is not followed, as the kernel would not.
void tst_SafeFileWriter::refusesALinkPlantedInASharedFolder()
{
    if (geteuid() != 0)
        QSKIP("making a link owned by another user needs root");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("shared") && QDir(dir.path()).mkdir("victim"));
    const QByteArray shared = QFile::encodeName(dir.filePath("shared"));
    QCOMPARE(chmod(shared.constData(), 01777), 0);
    QCOMPARE(chown(shared.constData(), 0, 0), 0);
    const QByteArray link = QFile::encodeName(dir.filePath("shared/run.xls"));
    QCOMPARE(
        symlink(QFile::encodeName(dir.filePath("victim/run.xls")).constData(), link.constData()),
        0);
    QCOMPARE(lchown(link.constData(), 65534, 65534), 0);

    QVERIFY(!writeBytes(dir.filePath("shared/run.xls"), "new"));
    QCOMPARE(entries(dir.filePath("victim")), QStringList());
}

// The temporaries of writers that were killed or lost power go with the next write of that
// target; a live writer's, another target's and other files stay.
void tst_SafeFileWriter::removesAbandonedTemporaries()
{
    QTemporaryDir dir;
    const QByteArray prefix = SafeFileWriter::temporaryPrefix("run.xls");
    const QString gone = prefix + QByteArray::number(goneProcess()) + "-aB3dE9.tmp";
    const QString live = prefix + QByteArray::number(qint64(getppid())) + "-Zz09aa.tmp";
    const QString liveButOld = prefix + QByteArray::number(qint64(getppid())) + "-old000.tmp";
    const QString otherTarget = SafeFileWriter::temporaryPrefix("run.xlsx") +
                                QByteArray::number(goneProcess()) + "-aB3dE9.tmp";
    const QString notOurs = prefix + "12x4-aB3dE9.tmp";
    for (const QString &name : {gone, live, liveButOld, otherTarget, notOurs, QString("run.xls")})
        writePlain(dir.filePath(name), "left");
    // Untouched for two hours: the process with that id is not the one that wrote it.
    const timeval twoHoursAgo[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    QVERIFY(utimes(QFile::encodeName(dir.filePath(liveButOld)).constData(), twoHoursAgo) == 0);

    QVERIFY(writeBytes(dir.filePath("run.xls"), "new"));
    QStringList expected = {live, otherTarget, notOurs, "run.xls"};
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);
}

// A writer killed in the middle leaves the old file and no temporary: an unnamed one vanishes
// with the process, a named one is removed by the writer's guard.
void tst_SafeFileWriter::killLeavesNoTemporary()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath("run.xls");
    writePlain(fileName, "old");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(hangVariable, fileName);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());
    while (!child.canReadLine() && child.waitForReadyRead(30000)) {
    }
    QCOMPARE(child.readLine(), QByteArray("partly written\n"));
    // Where the file system has no unnamed temporaries, the child's carries its recognisable name.
    const QStringList during = entries(dir.path());
    const QString named =
        SafeFileWriter::temporaryPrefix("run.xls") + QString::number(child.processId()) + '-';
    QCOMPARE(during.size(), qEnvironmentVariable("LD_PRELOAD").contains("notmpfile") ? 2 : 1);
    QVERIFY2(during.size() == 1 || during.first().startsWith(named), qPrintable(during.join(' ')));

    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(contents(fileName), QByteArray("old"));
    QTRY_COMPARE(entries(dir.path()), QStringList{"run.xls"});
}

// A name near the longest a folder takes still leaves room for the temporary's own.
void tst_SafeFileWriter::longNameStillGetsATemporary()
{
    QTemporaryDir dir;
    // 126 two-byte characters: cut inside one, the temporary's name would not be UTF-8.
    const QString fileName = dir.filePath(QString(126, QChar(0xE9)) + ".x");
    writePlain(fileName, "old");
    QVERIFY(writeBytes(fileName, "new"));
    QCOMPARE(contents(fileName), QByteArray("new"));
    QCOMPARE(entries(dir.path()).size(), 1);
    const QByteArray prefix = SafeFileWriter::temporaryPrefix(
        QFile::encodeName(fileName).mid(QFile::encodeName(dir.path()).size() + 1));
    QVERIFY(prefix.size() + 10 + 1 + 6 + 4 <= 255);
    QVERIFY(QString::fromUtf8(prefix).toUtf8() == prefix);
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(hangVariable))
        return hangWhileWriting(qEnvironmentVariable(hangVariable));
    tst_SafeFileWriter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SafeFileWriter.moc"
