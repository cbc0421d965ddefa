// SPDX-License-Identifier: GPL-3.0-or-later
// The Export action: the recorded table written to a workbook, what the user is told, and the
// file (or the manual) opened with the desktop.
#include "DataModel.h"
#include "DmmData.h"
#include "FakeMeterControl.h"
#include "IMyDmm.h"
#include "SignalPipe.h"
#include "TestSupport.h"
#include "Widget.h"
#include "XlsReader.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <csignal>

// Stands in for xdg-open, alone on PATH: records the names it is given and ends with exitCode
// (3: no application for the file); with NoOpener, PATH holds no opener at all.
class FakeOpener
{
public:
    static constexpr int NoOpener = -1;

    explicit FakeOpener(int exitCode) : oldPath(qgetenv("PATH"))
    {
        if (exitCode != NoOpener) {
            QFile script(dir.filePath("xdg-open"));
            // Only the shell's built-ins: PATH has nothing else.
            const QByteArray text = "#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"${0%/*}/opened\"\nexit " +
                                    QByteArray::number(exitCode) + "\n";
            if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size() ||
                !script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner))
                qFatal("cannot write %s", qPrintable(script.fileName()));
        }
        qputenv("PATH", QFile::encodeName(dir.path()));
    }
    ~FakeOpener() { qputenv("PATH", oldPath); }

    QStringList opened() const
    {
        QFile file(dir.filePath("opened"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir dir;
    QByteArray oldPath;
};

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
    void openingTheFile_data();
    void openingTheFile();
    void openingTheManual_data();
    void openingTheManual();
    void longExportKeepsTheWindowAlive();
    void signalDuringExportClosesAfterIt();
    void functionChangeDuringExport();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int windowPaintCount = 0;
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
    QCOMPARE(XlsReader::cell(sheet, 1, 1).value("type").toString(), QStringLiteral("date"));
    QCOMPARE(XlsReader::cell(sheet, 1, 1).value("dateTime").toString(),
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

void tst_Export::openingTheFile_data()
{
    QTest::addColumn<int>("openerExit");
    QTest::addColumn<QString>("message");

    QTest::newRow("an application for the file") << 0 << QString();
    QTest::newRow("no application for the file")
        << 3 << "No application is installed to open this file.";
    QTest::newRow("the application failed")
        << 4 << "No application is installed to open this file.";
    QTest::newRow("no opener") << int(FakeOpener::NoOpener)
                               << "No application is installed to open this file.";
}

void tst_Export::openingTheFile()
{
    QFETCH(int, openerExit);
    QFETCH(QString, message);
    FakeOpener opener(openerExit);
    Widget window;
    emitReading("1.0");
    QTemporaryDir dir;
    const QString fileName = dir.filePath("run.xls");
    answerNextFileDialog(fileName);
    QString question;
    QString shown;
    onNextModal("QMessageBox", [&](QWidget *modal) {
        question = static_cast<QMessageBox *>(modal)->text();
        if (!message.isEmpty())
            answerNextMessageBox(&shown);
        static_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click();
    });
    window.findChild<QAction *>("actionExport")->trigger();
    QVERIFY(question.startsWith("The datas is exported successfully."));
    // A process started on a busy machine: bounded only so that the test ends.
    if (openerExit != FakeOpener::NoOpener)
        QTRY_COMPARE_WITH_TIMEOUT(opener.opened(), QStringList{fileName}, 60000);
    // The opener has ended once the window lets go of it.
    QTRY_VERIFY_WITH_TIMEOUT(window.findChildren<QProcess *>().isEmpty(), 60000);
    QTRY_COMPARE(shown, message);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(QFile::exists(fileName));
}

void tst_Export::openingTheManual_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("openerExit");
    QTest::addColumn<QString>("message");

    QTest::newRow("opened") << true << 0 << QString();
    QTest::newRow("no application")
        << true << 3 << "No application is installed to open this file.";
    QTest::newRow("no opener") << true << int(FakeOpener::NoOpener)
                               << "No application is installed to open this file.";
    QTest::newRow("missing") << false << 0 << "The manual file is not found.";
}

void tst_Export::openingTheManual()
{
    QFETCH(bool, present);
    QFETCH(int, openerExit);
    QFETCH(QString, message);
    // The manual is looked for in the working folder first, then beside the program.
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString manual = dir.filePath("Software User Manual.pdf");
    if (present) {
        QFile file(manual);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4\n") == 9);
    }
    FakeOpener opener(openerExit);
    Widget window;
    QString shown;
    if (!message.isEmpty())
        answerNextMessageBox(&shown);
    window.findChild<QAction *>("actionManual")->trigger();
    QVERIFY(QDir::setCurrent(previous));
    QTRY_VERIFY_WITH_TIMEOUT(window.findChildren<QProcess *>().isEmpty(), 60000);
    QTRY_COMPARE(shown, message);
    QCOMPARE(opener.opened(),
             present && openerExit != FakeOpener::NoOpener ? QStringList{manual} : QStringList());
}

void tst_Export::longExportKeepsTheWindowAlive()
{
    // A table large enough for an export of well over half a second.
    constexpr int Rows = 400000;
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *table = window.findChild<QTableView *>("tv");
    auto *model = qobject_cast<DataModel *>(table->model());
    QVERIFY(model);
    // The first reading through the plug-in sets the function, so the one that arrives
    // during the export adds a row instead of starting a new table.
    emitReading("0");
    for (int row = 1; row < Rows; ++row)
        model->append(reading(QString::number(row)));

    QTemporaryDir dir;
    const QString fileName = dir.filePath("long.xls");
    answerNextFileDialog(fileName);
    // While the export runs: the progress dialog shows, readings go on arriving, and a click
    // on Delete and a key press do nothing.
    bool progressShown = false;
    bool windowPainted = false;
    int readingsDuringExport = 0;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (!progress)
            return;
        if (!progressShown) {
            progressShown = true;
            table->viewport()->installEventFilter(this);
            emitReading("-1");
            ++readingsDuringExport;
            QWidget *deleteButton =
                window.findChild<QToolBar *>("tbRecord")
                    ->widgetForAction(window.findChild<QAction *>("actionDelete"));
            QTest::mouseClick(deleteButton, Qt::LeftButton);
            QTest::keyClick(&window, Qt::Key_Escape);
            table->viewport()->update();
        }
    });
    during.start(20);
    windowPaintCount = 0;
    QString question;
    onNextModal("QMessageBox", [&](QWidget *modal) {
        windowPainted = windowPaintCount > 0;
        auto *box = static_cast<QMessageBox *>(modal);
        question = box->text();
        box->button(QMessageBox::No) ? box->button(QMessageBox::No)->click()
                                     : box->button(QMessageBox::Ok)->click();
    });
    window.findChild<QAction *>("actionExport")->trigger();
    during.stop();
    table->viewport()->removeEventFilter(this);

    QVERIFY(progressShown);
    QVERIFY(windowPainted);
    QVERIFY(window.isVisible());
    // The export's question came first, not Delete's.
    QVERIFY2(question.startsWith("The datas is exported successfully."), qPrintable(question));
    QCOMPARE(readingsDuringExport, 1);
    // The reading that came meanwhile is recorded; the file holds the table as it was.
    QCOMPARE(table->model()->rowCount(), Rows + 1);
    const QJsonObject report = XlsReader::read(fileName, QStringLiteral("1"));
    QCOMPARE(report.value("sheets").toInt(), (Rows + 65534) / 65535);
    QVERIFY(!QApplication::activeModalWidget());
}

// The session ending (SIGTERM, as main() handles it) while an export runs: the file is
// finished, then the window closes at once, without its question, and saves its settings.
void tst_Export::signalDuringExportClosesAfterIt()
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr int Rows = 20000;
#else
    constexpr int Rows = 60000;
#endif
    const QString settings = QCoreApplication::applicationDirPath() + "/options.xml";
    QFile::remove(settings);
    SignalPipe signalPipe({SIGTERM});
    connect(&signalPipe, &SignalPipe::received, qApp, &QApplication::closeAllWindows);
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *model = qobject_cast<DataModel *>(window.findChild<QTableView *>("tv")->model());
    emitReading("0");
    for (int row = 1; row < Rows; ++row)
        model->append(reading(QString::number(row)));
    QTemporaryDir dir;
    const QString fileName = dir.filePath("run.xls");
    answerNextFileDialog(fileName);

    bool signalled = false;
    QStringList boxes;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The runner's dialog exists from the export's first moment.
        if (!signalled && window.findChild<QProgressDialog *>()) {
            signalled = true;
            QCOMPARE(::raise(SIGTERM), 0);
        }
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->done(QMessageBox::No);
        }
    });
    watch.start(0);
    window.findChild<QAction *>("actionExport")->trigger();
    watch.stop();

    QVERIFY(signalled);
    QCOMPARE(boxes, QStringList());
    QVERIFY(!window.isVisible());
    QCOMPARE(XlsReader::read(fileName).value("rows").toInt(), Rows + 1);
    QVERIFY2(contents(settings).contains("<Geometry>"), contents(settings).constData());
}

void tst_Export::functionChangeDuringExport()
{
    constexpr int Rows = 300000;
    Widget window;
    window.show();
    auto *model = qobject_cast<DataModel *>(window.findChild<QTableView *>("tv")->model());
    QVERIFY(model);
    emitReading("0");
    for (int row = 1; row < Rows; ++row)
        model->append(reading(QString::number(row)));

    QTemporaryDir dir;
    const QString fileName = dir.filePath("changed.xls");
    // 50 ms after the file is chosen the meter turns to another function, which begins a new
    // recording in the table while the export still copies the old one.
    bool changed = false;
    onNextModal("QFileDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<QDialog *>(modal);
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText(fileName);
        dialog->accept();
        QTimer::singleShot(50, [&] {
            static const DmmMode acVolts(2 << 8, 5, QStringLiteral("ACV"));
            emitReading("7.5", QStringLiteral("AC V"), &acVolts);
            changed = true;
        });
    });
    QString question;
    answerNextMessageBox(&question, QMessageBox::No);
    window.findChild<QAction *>("actionExport")->trigger();
    QVERIFY(changed);
    QVERIFY2(question.startsWith("The datas is exported successfully."), qPrintable(question));
    QCOMPARE(model->rowCount(), 1);

    // Every row of the table as it was, across the sheets a workbook needs for them.
    const QJsonArray sheets = XlsReader::readAll(fileName);
    int rows = 0;
    for (const QJsonValue &sheet : sheets)
        rows += sheet.toObject().value("rows").toInt() - 1;
    QCOMPARE(rows, Rows);
    const QJsonArray last = sheets.last().toObject().value("values").toArray().last().toArray();
    QCOMPARE(last.at(0).toDouble(), double(Rows));
    QCOMPARE(last.at(4).toString(), QString::number(Rows - 1));
}

bool tst_Export::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        ++windowPaintCount;
    return QObject::eventFilter(watched, event);
}

QTEST_MAIN(tst_Export)
#include "tst_Export.moc"
