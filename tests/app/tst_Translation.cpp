// SPDX-License-Identifier: GPL-3.0-or-later
// The second language: OTHER.qm from the working directory or the application directory, and
// Qt's own Chinese texts with it, only for "OTHER"; the manual is found the same way.
#include "ApplicationFile.h"
#include "installTranslation.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// One character in the range 4e00 to 9fff is enough, so a label that mixes Chinese with Latin
// letters or a shortcut mark still counts. An empty text does not.
bool isChinese(const QString &text)
{
    return text.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]")));
}

// Copies source to fileName in dir, or leaves dir without it when source is empty.
void place(const QString &source, const QDir &dir, const QString &fileName)
{
    // QFile::copy refuses to overwrite, so a copy left from an earlier row has to go first.
    QFile::remove(dir.filePath(fileName));
    // A failing QVERIFY returns from this helper only. The calling test goes on, with the failure
    // already recorded.
    if (!source.isEmpty())
        QVERIFY(QFile::copy(source, dir.filePath(fileName)));
}

// Runs check with dir as the working directory.
void inDirectory(const QString &dir, const std::function<void()> &check)
{
    // The working directory belongs to the whole process, so it is put back before the caller's
    // QTemporaryDir is deleted. A failed QCOMPARE inside check returns from the lambda alone, and
    // the directory is still restored.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir));
    check();
    QDir::setCurrent(previous);
}

} // namespace

// Each test prepares the two lookup places, runs the lookup inside a temporary working directory
// and compares what was found. The application directory is real and shared by the tests, so
// whatever they put there must be gone before the next row.
class tst_Translation : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void ownTranslationLookedUp_data();
    void ownTranslationLookedUp();
    void qtDialogsSpeakChinese();
    void applicationFileLookedUp_data();
    void applicationFileLookedUp();

private:
    // applicationDirPath() needs an application object. QTEST_MAIN creates it before this class,
    // so the initializer can rely on it.
    const QDir applicationDir{QCoreApplication::applicationDirPath()};
};

// Runs after every data row, also a failed one. The temporary directories delete themselves, but
// the application directory would carry a file over into the next lookup.
void tst_Translation::cleanup()
{
    QFile::remove(applicationDir.filePath("OTHER.qm"));
    QFile::remove(applicationDir.filePath("Software User Manual.pdf"));
}

void tst_Translation::ownTranslationLookedUp_data()
{
    QTest::addColumn<QString>("language");
    // The two directory columns hold the file to copy there as OTHER.qm. An empty string means
    // that the directory has none.
    QTest::addColumn<QString>("inWorkingDirectory");
    QTest::addColumn<QString>("inApplicationDirectory");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("connect");

    const QString chinese = QString::fromUtf8("连接");
    QTest::newRow("working directory") << "OTHER" << TRANSLATION_FILE << "" << true << chinese;
    QTest::newRow("started elsewhere: application directory")
        << "OTHER"
        << "" << TRANSLATION_FILE << true << chinese;
    // The two places get different files, so the translated text tells which one was loaded.
    QTest::newRow("working directory first")
        << "OTHER" << MARKER_FILE << TRANSLATION_FILE << true << "Connect (working directory)";
    // The result is true even without a file, so it does not tell whether OTHER.qm was found. Only
    // the untranslated text shows that.
    QTest::newRow("no file anywhere") << "OTHER"
                                      << ""
                                      << "" << true << "Connect";
    // In this row and the next two the file lies in both places, so a false result can come only
    // from the language value.
    QTest::newRow("letter case differs")
        << "other" << TRANSLATION_FILE << TRANSLATION_FILE << false << "Connect";
    QTest::newRow("english") << "EN" << TRANSLATION_FILE << TRANSLATION_FILE << false << "Connect";
    QTest::newRow("empty") << "" << TRANSLATION_FILE << TRANSLATION_FILE << false << "Connect";
}

void tst_Translation::ownTranslationLookedUp()
{
    QFETCH(QString, language);
    QFETCH(QString, inWorkingDirectory);
    QFETCH(QString, inApplicationDirectory);
    QFETCH(bool, installed);
    QFETCH(QString, connect);

    QTemporaryDir workDir;
    place(inWorkingDirectory, QDir(workDir.path()), "OTHER.qm");
    place(inApplicationDirectory, applicationDir, "OTHER.qm");

    // Both translators must outlive the translate() call below. Their destructors take them out of
    // the application, so the next row starts untranslated.
    QTranslator translator;
    QTranslator qtTranslator;
    inDirectory(workDir.path(), [&] {
        QCOMPARE(installTranslation(qApp, &translator, &qtTranslator, language), installed);
    });
    QCOMPARE(QCoreApplication::translate("Widget", "Connect"), connect);
}

// No OTHER.qm is placed here, so Qt's own texts have to arrive without the program's file.
void tst_Translation::qtDialogsSpeakChinese()
{
    QTemporaryDir workDir;
    QTranslator translator;
    QTranslator qtTranslator;
    inDirectory(workDir.path(),
                [&] { QVERIFY(installTranslation(qApp, &translator, &qtTranslator, "OTHER")); });

    // The dialogs are built after the installation because they fetch their texts while being
    // constructed.
    QMessageBox box(QMessageBox::Warning, QString(), "text", QMessageBox::Ok | QMessageBox::Cancel);
    QVERIFY2(isChinese(box.button(QMessageBox::Ok)->text()),
             qPrintable(box.button(QMessageBox::Ok)->text()));
    QVERIFY(isChinese(box.button(QMessageBox::Cancel)->text()));

    QFileDialog dialog;
    // A native dialog would have no Qt label to look for.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto *label = dialog.findChild<QLabel *>("fileNameLabel");
    QVERIFY(label);
    QVERIFY2(isChinese(label->text()), qPrintable(label->text()));

    QPrintPreviewDialog preview;
    QStringList actionTexts;
    for (const QAction *action : preview.findChildren<QAction *>())
        if (isChinese(action->text()))
            actionTexts << action->text();
    // A lower limit instead of an exact count leaves room for actions without Chinese text. On
    // failure the message lists the texts that did count.
    QVERIFY2(actionTexts.size() >= 10, qPrintable(actionTexts.join(", ")));
}

void tst_Translation::applicationFileLookedUp_data()
{
    QTest::addColumn<bool>("inWorkingDirectory");
    QTest::addColumn<bool>("inApplicationDirectory");
    // Holds a word for the place, since the temporary path is not known until the test runs. The
    // test turns it into a path, and an empty word into an empty path.
    QTest::addColumn<QString>("found");

    QTest::newRow("working directory") << true << false << "working";
    QTest::newRow("started elsewhere: application directory") << false << true << "application";
    QTest::newRow("working directory first") << true << true << "working";
    QTest::newRow("nowhere") << false << false << "";
}

void tst_Translation::applicationFileLookedUp()
{
    QFETCH(bool, inWorkingDirectory);
    QFETCH(bool, inApplicationDirectory);
    QFETCH(QString, found);

    const QString manual = "Software User Manual.pdf";
    QTemporaryDir workDir;
    const QDir working(workDir.path());
    for (const QDir &dir : {working, applicationDir}) {
        const bool wanted = dir == working ? inWorkingDirectory : inApplicationDirectory;
        if (!wanted)
            continue;
        // The file object ends with each pass of the loop, which closes the file before the lookup
        // starts.
        QFile file(dir.filePath(manual));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    // A folder of that name is not the manual.
    QVERIFY(working.mkdir("OTHER.qm"));

    QString path;
    QString folder;
    inDirectory(workDir.path(), [&] {
        path = findApplicationFile(manual);
        folder = findApplicationFile("OTHER.qm");
    });
    // The paths are compared as text, so the lookup has to return the same absolute form that
    // QDir::filePath builds here.
    const QString expected = found == "working"       ? working.filePath(manual)
                             : found == "application" ? applicationDir.filePath(manual)
                                                      : QString();
    QCOMPARE(path, expected);
    QCOMPARE(folder, QString());
}

QTEST_MAIN(tst_Translation)
#include "tst_Translation.moc"
