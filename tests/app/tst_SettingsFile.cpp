// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file on a full file system and in an application directory the user cannot write.
// Each case runs this program again as a copy placed where the case needs it (on a small file
// system of its own, or in a folder owned by root and run as an ordinary user); the copy plays
// the window's part and the test checks what it left behind.
#include "FakeMeterControl.h"
#include "FullFileSystem.h"
#include "IMyDmm.h"
#include "ModalAnswerer.h"
#include "SettingsReader.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Set in the copy's environment: it runs a scene instead of the tests.
const char sceneVariable[] = "DMM_SETTINGS_SCENE";

const QByteArray oldSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options>\n"
                               "    <SamplePoints>7</SamplePoints>\n</options>\n";

void writeFile(const QString &fileName, const QByteArray &data)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
}

// Every name in dir, hidden ones too, sorted.
QStringList entries(const QDir &dir)
{
    QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QString pluginFile()
{
    return QCoreApplication::applicationDirPath() + "/Lib/libfakemeter.so";
}

// Opens the window, changes a sampling option, closes it; returns the warning shown, if any.
QString closeAfterAChange(int samplePoints)
{
    QString warning;
    const ModalAnswerer answer("QMessageBox", [&warning](QWidget *modal) {
        auto *box = static_cast<QMessageBox *>(modal);
        warning = box->text();
        box->accept();
    });
    Widget window;
    window.show();
    qobject_cast<IMyDmm *>(fakeRoot())->setSamplePoints(samplePoints);
    window.close();
    if (window.isVisible())
        return QStringLiteral("the window stayed open");
    return warning;
}

// The sanitizers' options name files in the checkout, which another user may not reach: copies
// them into folder, readable by all, and points the options at the copies.
bool copySanitizerFiles(QProcessEnvironment *environment, const QDir &folder)
{
    const QString key = QStringLiteral("suppressions=");
    for (const QString variable : {"LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        QStringList options = environment->value(variable).split(':', Qt::SkipEmptyParts);
        for (QString &option : options) {
            if (!option.startsWith(key))
                continue;
            const QString copy = folder.filePath(variable.toLower() + ".supp");
            if (!QFile::copy(option.mid(key.size()), copy) ||
                !QFile::setPermissions(copy, QFile::ReadOwner | QFile::ReadOther))
                return false;
            option = key + copy;
        }
        if (!options.isEmpty())
            environment->insert(variable, options.join(':'));
    }
    return true;
}

} // namespace

// The copy's side.
class SettingsScene : public QObject
{
    Q_OBJECT

private slots:
    void closeOnFullDisk();
    void saveAndReadBack();
};

void SettingsScene::closeOnFullDisk()
{
    const QDir dir(QCoreApplication::applicationDirPath());
    writeFile(dir.filePath("options.xml"), oldSettings);
    QVERIFY(FullFileSystem::fill(dir.path()));
    const QByteArray block(4096, '\0');
    QFile probe(dir.filePath("probe"));
    QVERIFY(probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QVERIFY2(probe.write(block) != block.size(), "the file system is not full");
    probe.remove();

    QCOMPARE(closeAfterAChange(42), QStringLiteral("Can not open file."));
    QCOMPARE(contents(dir.filePath("options.xml")), oldSettings);
    QStringList expected = {"Lib", "fill", "options.xml",
                            QFileInfo(QCoreApplication::applicationFilePath()).fileName()};
    expected.sort();
    QCOMPARE(entries(dir), expected);
}

void SettingsScene::saveAndReadBack()
{
    // Settings left beside the program count until the user's own file exists.
    const bool oldFileBeside =
        QFileInfo::exists(QCoreApplication::applicationDirPath() + "/options.xml");
    QCOMPARE(closeAfterAChange(42), QString());
    QCOMPARE(fake()->calls().contains("setSamplePoints(7)"), oldFileBeside);
    fake()->reset();
    Widget next;
    QVERIFY(fake()->calls().contains("setSamplePoints(42)"));
}

// The test's side.
class tst_SettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskKeepsTheOldFile();
    void readOnlyApplicationDirectory_data();
    void readOnlyApplicationDirectory();
};

void tst_SettingsFile::fullDiskKeepsTheOldFile()
{
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    // A private mount namespace, so the small file system is seen by the copy alone.
    const QStringList unshare = {"--user", "--map-root-user", "--mount", "sh", "-c"};
    QProcess probe;
    probe.start("unshare", unshare + QStringList{"mount -t tmpfs -o size=16k tmpfs \"$0\"",
                                                 mountPoint.path()});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        QSKIP(qPrintable("a small file system cannot be mounted here (unshare and mount in a "
                         "private user and mount namespace failed: " +
                         QString::fromLocal8Bit(probe.readAllStandardError()).trimmed() + ")"));

    // Room for the program and its plug-in, then filled up by the copy itself.
    const QString program = QCoreApplication::applicationFilePath();
    const qint64 kib = (QFileInfo(program).size() + QFileInfo(pluginFile()).size()) / 1024 + 512;
    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(sceneVariable, "1");
    copy.setProcessEnvironment(environment);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.start("unshare",
               unshare + QStringList{"mount -t tmpfs -o size=\"$1\"k tmpfs \"$0\" && "
                                     "mkdir \"$0/Lib\" && cp \"$2\" \"$0/\" && "
                                     "cp \"$3\" \"$0/Lib/\" && exec \"$0/$4\" closeOnFullDisk",
                                     mountPoint.path(), QString::number(kib), program, pluginFile(),
                                     QFileInfo(program).fileName()});
    QVERIFY(copy.waitForFinished(90000));
    QVERIFY2(copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0,
             copy.readAll().constData());
}

void tst_SettingsFile::readOnlyApplicationDirectory_data()
{
    QTest::addColumn<QString>("oldFile");

    // A file is replaced whole only where a temporary can be made beside it, so even a writable
    // options.xml in a read-only folder is left as it is.
    QTest::newRow("writable options.xml") << "writable";
    QTest::newRow("read-only options.xml") << "read-only";
    QTest::newRow("no options.xml") << "none";
}

void tst_SettingsFile::readOnlyApplicationDirectory()
{
    QFETCH(QString, oldFile);

    // Root may write anywhere: the copy runs as nobody, with all it needs in folders nobody can
    // reach (the checkout may lie in a folder only root can enter).
    const bool asRoot = geteuid() == 0;
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (asRoot && setpriv.isEmpty())
        QSKIP("setpriv is needed to run the copy as an unprivileged user");

    QTemporaryDir base;
    QVERIFY(base.isValid());
    QDir dir(base.path());
    QVERIFY(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther));
    QVERIFY(dir.mkpath("app/Lib") && dir.mkpath("home"));
    const QString program = dir.filePath("app/" + QCoreApplication::applicationName());
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QVERIFY(QFile::copy(pluginFile(), dir.filePath("app/Lib/libfakemeter.so")));
    // Modes of their own: a checkout made under a strict umask has files only root may use.
    const QFile::Permissions runnable =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    for (const QString &name :
         QStringList{"app/Lib", "app/Lib/libfakemeter.so", "app/" + QFileInfo(program).fileName()})
        QVERIFY(QFile::setPermissions(dir.filePath(name), runnable));
    const QString besideFile = dir.filePath("app/options.xml");
    if (oldFile != "none") {
        writeFile(besideFile, oldSettings);
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(
            besideFile,
            oldFile == "writable" ? readable | QFile::WriteOwner | QFile::WriteOther : readable));
    }
    const QFile::Permissions readOnlyDir =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(dir.filePath("app"), readOnlyDir));
    QVERIFY(QFile::setPermissions(dir.filePath("home"), QFile::Permissions(0x7777)));

    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(sceneVariable, "1");
    environment.insert("HOME", dir.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
    QVERIFY(copySanitizerFiles(&environment, dir));
    copy.setProcessEnvironment(environment);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.setWorkingDirectory(dir.filePath("home"));
    const QStringList scene = {"saveAndReadBack"};
    if (asRoot)
        copy.start(setpriv,
                   QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} +
                       scene);
    else
        copy.start(program, scene);
    QVERIFY(copy.waitForFinished(90000));
    const QByteArray output = copy.readAll();
    QFile::setPermissions(dir.filePath("app"), readOnlyDir | QFile::WriteOwner);
    QVERIFY2(copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0, output.constData());

    const QString userFile = dir.filePath("home/.config/DV215340/options.xml");
    const QByteArray saved = contents(userFile);
    QVERIFY2(saved.contains("    <SamplePoints>42</SamplePoints>\n"), saved.constData());
    QCOMPARE(contents(besideFile), oldFile == "none" ? QByteArray("<absent>") : oldSettings);
    // Nothing half-written left beside the program.
    QStringList expected = {"Lib", QFileInfo(program).fileName()};
    if (oldFile != "none")
        expected << "options.xml";
    expected.sort();
    QCOMPARE(entries(QDir(dir.filePath("app"))), expected);
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(sceneVariable)) {
        SettingsScene scene;
        return QTest::qExec(&scene, argc, argv);
    }
    tst_SettingsFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SettingsFile.moc"
