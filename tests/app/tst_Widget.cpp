// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's start-up, settings file and shut-down, driven through the scripted plug-in.
#include "DMMChart.h"
#include "DmmData.h"
#include "FakeMeterControl.h"
#include "IMyDmm.h"
#include "MeterCommand.h"
#include "SettingsReader.h"
#include "TestSupport.h"
#include "Widget.h"
#include "iconned_dock_style.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace {

QString settingsPath()
{
    return SettingsReader::filePath();
}

// Opening with WriteOnly truncates an existing file, and leaving the function closes it. The
// content is therefore complete on disk before a Widget is constructed.
void writeSettings(const QByteArray &content)
{
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Gives an empty list when the file can't be opened. Skipping empty parts drops the one after the
// final line break, so the last entry is the closing tag.
QStringList settingsLines()
{
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

QString element(const QStringList &lines, const QString &name)
{
    // Matches a whole line with exactly four spaces of indentation, so the element must be a
    // direct child written on one line. "    <Model>DV215340</Model>" with the name "Model" gives
    // "DV215340".
    const QRegularExpression pattern("^    <" + name + ">(.*)</" + name + ">$");
    for (const QString &line : lines) {
        const auto match = pattern.match(line);
        if (match.hasMatch())
            return match.captured(1);
    }
    // Keeps a missing element apart from one that is present but empty, which returns an empty
    // string.
    return QStringLiteral("<absent>");
}

// Answers the next device chooser: picks an entry, or cancels when index is -1.
void answerNextChooser(int index, QStringList *listed)
{
    // Must be called before the action that opens the chooser, because the modal dialog holds up
    // the test until it is answered. The list behind the pointer has to live until then. It
    // receives the entries, then the preselected index, then the window title: devices A and B
    // give "A", "B", "0", "Device List".
    onNextModal("DlgChooseDevice", [index, listed](QWidget *modal) {
        auto *dialog = static_cast<QDialog *>(modal);
        auto *combo = dialog->findChild<QComboBox *>("cbbObjs");
        for (int i = 0; i < combo->count(); ++i)
            *listed << combo->itemText(i);
        *listed << QString::number(combo->currentIndex()) << dialog->windowTitle();
        if (index < 0) {
            dialog->reject();
            return;
        }
        combo->setCurrentIndex(index);
        dialog->accept();
    });
}

// The position in the list identifies the action, so the order of names here and the order in the
// expected lists must change together.
QList<bool> actionStates(const Widget &window)
{
    QList<bool> states;
    for (const char *name : {"actionConnect", "actionDisconnect", "actionStart", "actionStop"})
        states << window.findChild<QAction *>(name)->isEnabled();
    return states;
}

} // namespace

// The tests share one scripted meter, reached through fake(), and one settings file on disk. A
// test normally sets these up first, then constructs a Widget, because much of what is checked
// already happens in the constructor. The meter's call log then shows what the window asked for,
// and in which order.
class tst_Widget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void slotsInMetaObjectOrder();
    void startUpWithCompletePlugins();
    void connectFollowsDeviceCount();
    void closeWritesSettingsThatComeBack();
    void settingsValues_data();
    void settingsValues();
    void layoutRestoredAtFirstShowOnly();
    void failedSaveWarnsAndStillCloses();
    void commandActionsSendTheirByte_data();
    void commandActionsSendTheirByte();
    void readLanguage_data();
    void readLanguage();
    void saveImageNamesFiles_data();
    void saveImageNamesFiles();
    void windowLayout();
    void actionsFollowTheLink();
    void connectChoosesADevice_data();
    void connectChoosesADevice();
    void failedOpenIsReported();
    void printShowsAPreview();
};

// Two removals are needed because the path may hold either a file or a directory:
// failedSaveWarnsAndStillCloses() puts a directory there, which QFile::remove does not delete.
// Whichever call does not apply has no effect.
void tst_Widget::init()
{
    QVERIFY(fake());
    fake()->reset();
    QFile::remove(settingsPath());
    QDir(settingsPath()).removeRecursively();
}

// Repeats the preparation, so that the last test leaves neither a settings file nor changed meter
// behaviour behind.
void tst_Widget::cleanup()
{
    init();
}

void tst_Widget::slotsInMetaObjectOrder()
{
    const QStringList expected = {
        "initObj()",
        "loadPlugins()",
        "initConnec()",
        "initWidget()",
        "initSelf()",
        "saveSettings()",
        "restoreSettings()",
        "restoreUI()",
        "slotAction()",
        "slotDmmOpened()",
        "slotDmmClosed()",
        "slotUSBRefreshed(int)",
        "on_actionTest_triggered()",
        "on_actionManual_triggered()",
        "on_actionExport_triggered()",
        "on_actionImport_triggered()",
        "on_actionStart_triggered()",
        "on_actionStop_triggered()",
        "on_actionDelete_triggered()",
        "on_actionPrint_triggered()",
        "on_actionSaveImage_triggered()",
        "slotMessage(QString)",
        "slotDmmDisplay(const DmmData*)",
        "slotActionGroupTriggered(QAction*)",
    };
    const QMetaObject &meta = Widget::staticMetaObject;
    QStringList found;
    // Starting at methodOffset() leaves out the methods inherited from the base classes. Signals
    // would be listed here too, so adding one to Widget fails the type check.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Private);
        found << QString::fromLatin1(method.methodSignature());
    }
    // Compares whole lists, so an added, missing, renamed or moved slot fails.
    QCOMPARE(found, expected);
    // A method signature does not include the return type, so this one is checked separately.
    QCOMPARE(meta.method(meta.indexOfSlot("loadPlugins()")).returnType(), int(QMetaType::Bool));
}

void tst_Widget::startUpWithCompletePlugins()
{
    // Held by pointer so that the test can destroy the window at a chosen moment and look at the
    // calls made by the destructor.
    auto window = std::make_unique<Widget>();
    const QString appDir = QCoreApplication::applicationDirPath();
    // These calls come from the constructor alone, before the window is shown. With no settings
    // file, no option is set ahead of the model.
    QCOMPARE(fake()->calls(),
             (QStringList{"setModel(DV215340)", "setLibraryPath(" + appDir + "/SLABHIDtoUART.dll)",
                          "setBaudRate(9600)"}));
    window->show();
    QCOMPARE(window->windowTitle(), QStringLiteral("DV215340 v1.03 "));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("DV215340"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("DV215340"));
    QVERIFY(!window->centralWidget());

    // A normal exit closes the link twice: once when closing, once when destroyed.
    fake()->reset();
    // Closing only hides the window here. The object lives on until the reset below, which is why
    // the two close calls can be told apart.
    window->close();
    QCOMPARE(fake()->calls(), QStringList{"close"});
    window.reset();
    QCOMPARE(fake()->calls(), (QStringList{"close", "close"}));
}

void tst_Widget::connectFollowsDeviceCount()
{
    // The device list has to be in place before the window is constructed, because the action is
    // checked right after that, with no event loop running in between.
    fake()->setDevices({});
    Widget noDevice;
    QVERIFY(!noDevice.findChild<QAction *>("actionConnect")->isEnabled());
    QVERIFY(!noDevice.findChild<QAction *>("actionDisconnect")->isEnabled());

    fake()->setDevices({"one"});
    Widget oneDevice;
    QVERIFY(oneDevice.findChild<QAction *>("actionConnect")->isEnabled());
}

void tst_Widget::closeWritesSettingsThatComeBack()
{
    auto *options = qobject_cast<IMyDmm *>(fakeRoot());
    {
        Widget window;
        window.show();
        // The options are changed in the plug-in and not through the window, so the saved values
        // prove that closing reads them back from there.
        options->setSamplePoints(42);
        options->setInfinite(true);
        options->setSampleRate(20);
        options->setSkipRepeat(true);
        window.close();
    }
    const QStringList lines = settingsLines();
    // Thirteen lines are the XML declaration, the opening tag, ten elements and the closing tag.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.first(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QCOMPARE(lines.at(1), QStringLiteral("<options>"));
    const QStringList names = {"Geometry",   "State",     "FixedLanguage", "Language",
                               "Model",      "Version",   "SamplePoints",  "Infinite",
                               "SampleRate", "SkipRepeat"};
    // The elements start at the third line, hence the offset of 2: "Geometry" is at 2 and
    // "SkipRepeat" at 11.
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(lines.at(i + 2).startsWith("    <" + names.at(i)), qPrintable(lines.at(i + 2)));
    QCOMPARE(lines.last(), QStringLiteral("</options>"));
    // The layout values depend on the platform, so only their form is checked: non-empty
    // lower-case hexadecimal text.
    QVERIFY(QRegularExpression("^[0-9a-f]+$").match(element(lines, "Geometry")).hasMatch());
    QVERIFY(QRegularExpression("^[0-9a-f]+$").match(element(lines, "State")).hasMatch());
    QCOMPARE(lines.at(4), QStringLiteral("    <FixedLanguage>0</FixedLanguage>"));
    QCOMPARE(lines.at(5), QStringLiteral("    <Language></Language>"));
    QCOMPARE(lines.mid(6, 6),
             (QStringList{"    <Model>DV215340</Model>", "    <Version>1.03</Version>",
                          "    <SamplePoints>42</SamplePoints>", "    <Infinite>1</Infinite>",
                          "    <SampleRate>20</SampleRate>", "    <SkipRepeat>1</SkipRepeat>"}));

    // Clears the log, so that what follows holds only the calls of the second window's start-up.
    fake()->reset();
    Widget next;
    const QStringList calls = fake()->calls();
    // The saved options are handed over in file order and before the model is set.
    // settingsValues() relies on that order to cut the log.
    QCOMPARE(calls.mid(0, 5),
             (QStringList{"setSamplePoints(42)", "setInfinite(1)", "setSampleRate(20)",
                          "setSkipRepeat(1)", "setModel(DV215340)"}));
    QCOMPARE(options->samplePoints(), 42);
}

void tst_Widget::settingsValues_data()
{
    QTest::addColumn<QByteArray>("file");
    // The option calls expected before setModel. The two columns after it are the values found in
    // the file once the window has closed and written it again.
    QTest::addColumn<QStringList>("restoreCalls");
    QTest::addColumn<QString>("fixedLanguage");
    QTest::addColumn<QString>("language");

    // The number is reduced to a yes or no and comes back as 1, so the file after closing is not a
    // copy of the one that was read.
    QTest::newRow("two counts as true")
        << QByteArray(
               "<options><FixedLanguage>2</FixedLanguage><Language>OTHER</Language></options>")
        << QStringList{} << "1"
        << "OTHER";
    QTest::newRow("minus one counts as true")
        << QByteArray("<options><FixedLanguage>-1</FixedLanguage></options>") << QStringList{}
        << "1"
        << "";
    // Text that is not a number counts as zero and so as false. The language, by contrast, is kept
    // as written, even though ZH is not a value that switches the language.
    QTest::newRow("a word counts as false")
        << QByteArray(
               "<options><FixedLanguage>yes</FixedLanguage><Language>ZH</Language></options>")
        << QStringList{} << "0"
        << "ZH";
    QTest::newRow("names are case-sensitive")
        << QByteArray("<options><language>OTHER</language><samplepoints>3</samplepoints></options>")
        << QStringList{} << "0"
        << "";
    QTest::newRow("empty element keeps the value")
        << QByteArray("<options><Language></Language><SampleRate>9</SampleRate></options>")
        << QStringList{"setSampleRate(9)"} << "0"
        << "";
    // The values pass through as follows: "on" and "fast" become 0, 7 becomes true and is logged
    // as 1, and -5 is handed on without a lower limit. The calls follow the order in the file,
    // which differs from the order used when saving.
    QTest::newRow("non-numbers are zero, file order kept")
        << QByteArray("<options><SkipRepeat>on</SkipRepeat><SampleRate>fast</SampleRate>"
                      "<Infinite>7</Infinite><SamplePoints>-5</SamplePoints></options>")
        << QStringList{"setSkipRepeat(0)", "setSampleRate(0)", "setInfinite(1)",
                       "setSamplePoints(-5)"}
        << "0"
        << "";
    // Both elements are ignored on reading. The test then finds the plug-in's own model and
    // version in the file that is written on closing.
    QTest::newRow("model and version are not taken")
        << QByteArray("<options><Model>X1</Model><Version>9.9</Version></options>") << QStringList{}
        << "0"
        << "";
    // Elements are recognised by name alone, whatever encloses them.
    QTest::newRow("any root, any depth")
        << QByteArray("<cfg><deep><SamplePoints>12</SamplePoints></deep></cfg>")
        << QStringList{"setSamplePoints(12)"} << "0"
        << "";
}

void tst_Widget::settingsValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, restoreCalls);
    QFETCH(QString, fixedLanguage);
    QFETCH(QString, language);

    writeSettings(file);
    Widget window;
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("DV215340 v1.03 "));
    // Takes the calls logged before setModel. When it is the first call its index is 0, and the
    // empty slice matches an empty list.
    QCOMPARE(fake()->calls().mid(0, fake()->calls().indexOf("setModel(DV215340)")), restoreCalls);

    // Closing writes the file again from the window's state, which makes the values that were
    // restored visible.
    window.close();
    const QStringList lines = settingsLines();
    QCOMPARE(element(lines, "FixedLanguage"), fixedLanguage);
    QCOMPARE(element(lines, "Language"), language);
    QCOMPARE(element(lines, "Model"), QStringLiteral("DV215340"));
    QCOMPARE(element(lines, "Version"), QStringLiteral("1.03"));
}

void tst_Widget::layoutRestoredAtFirstShowOnly()
{
    {
        // The first window exists only to leave a saved size behind. It is gone before the second
        // one reads the file.
        Widget window;
        window.show();
        window.resize(700, 450);
        window.close();
    }
    Widget window;
    window.show();
    QCOMPARE(window.width(), 700);

    // The offscreen platform's frame margins may shift the height by a few pixels.
    window.resize(800, 500);
    // A second show must keep the size set since the first. Restoring the layout again would bring
    // the width back from 800 to 700.
    window.hide();
    window.show();
    QCOMPARE(window.width(), 800);
}

void tst_Widget::failedSaveWarnsAndStillCloses()
{
    // A directory in the file's place cannot be replaced by the settings file.
    QVERIFY(QDir().mkpath(settingsPath() + "/keep"));
    Widget window;
    window.show();
    QString text;
    // The answer is prepared before closing, because the message box is modal and close() does not
    // return until it has been dismissed.
    answerNextMessageBox(&text);
    // close() returns true only when the window accepts the event, so a failed save must not hold
    // the user back.
    QVERIFY(window.close());
    QCOMPARE(text, QStringLiteral("Can not open file."));
    QVERIFY(!window.isVisible());
    // The directory and its content survive the attempt to save.
    QVERIFY(QFileInfo(settingsPath() + "/keep").isDir());
}

void tst_Widget::commandActionsSendTheirByte_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("byte");

    QTest::newRow("range manual") << "actionRangeManual" << int(MeterCommand::RangeManual);
    QTest::newRow("range auto") << "actionRangeAuto" << int(MeterCommand::RangeAuto);
    QTest::newRow("rel") << "actionRel" << int(MeterCommand::Rel);
    QTest::newRow("hz") << "actionHz" << int(MeterCommand::Hz);
    QTest::newRow("hold") << "actionHold" << int(MeterCommand::Hold);
    QTest::newRow("light") << "actionLight" << int(MeterCommand::Light);
    QTest::newRow("select") << "actionSelect" << int(MeterCommand::Select);
    QTest::newRow("peak") << "actionPeak" << int(MeterCommand::Peak);
    QTest::newRow("exit peak") << "actionExitPeak" << int(MeterCommand::ExitPeak);
    QTest::newRow("max/min") << "actionMaxMin" << int(MeterCommand::MaxMin);
    QTest::newRow("exit max/min") << "actionExitMaxMin" << int(MeterCommand::ExitMaxMin);
}

void tst_Widget::commandActionsSendTheirByte()
{
    QFETCH(QString, action);
    QFETCH(int, byte);

    Widget window;
    // Drops the start-up calls, so that the log holds nothing but the commands.
    fake()->reset();
    auto *command = window.findChild<QAction *>(action);
    QVERIFY(command);
    // The command actions are available right after construction, although no link has been
    // opened.
    QVERIFY(command->isEnabled());
    // Triggered twice to show that the action sends the same byte each time and is not a switch
    // with two states.
    command->trigger();
    command->trigger();
    // The log shows the byte in base 16, lower case and without a prefix or leading zeros. A byte
    // of 10 would read "sendCommand(a)".
    const QString sent = "sendCommand(" + QString::number(byte, 16) + ")";
    QCOMPARE(fake()->calls(), (QStringList{sent, sent}));
}

void tst_Widget::readLanguage_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("language");

    // An empty byte array stands for no file at all, not for an empty file; the test skips writing
    // in that case.
    QTest::newRow("no file") << QByteArray() << "";
    QTest::newRow("other") << QByteArray("<options><Language>OTHER</Language></options>")
                           << "OTHER";
    QTest::newRow("last wins")
        << QByteArray("<options><Language>EN</Language><Language>OTHER</Language></options>")
        << "OTHER";
    QTest::newRow("no such element") << QByteArray("<options><Model>x</Model></options>") << "";
}

void tst_Widget::readLanguage()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, language);
    if (!file.isEmpty())
        writeSettings(file);
    // The scope operator is required, since the test method of the same name hides the free
    // function inside this class.
    QCOMPARE(::readLanguage(), language);
}

void tst_Widget::saveImageNamesFiles_data()
{
    QTest::addColumn<bool>("dual");
    // The name typed into the file dialog. An empty one cancels the dialog, and then no file may
    // appear.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("written");

    QTest::newRow("single chart") << false << "run.jpg" << QStringList{"run.jpg"};
    QTest::newRow("dual display") << true << "run.jpg" << QStringList{"run_1.jpg", "run_2.jpg"};
    // Everything after the first dot is cut before the number is added, so "run.2024.jpg" gives
    // "run_1.jpg" and loses the 2024.
    QTest::newRow("dual, base stops at the first dot")
        << true << "run.2024.jpg" << QStringList{"run_1.jpg", "run_2.jpg"};
    QTest::newRow("format follows the suffix") << false << "run.png" << QStringList{"run.png"};
    // A typed name gets the filter's suffix unless it ends in one the image writer knows.
    QTest::newRow("no suffix gets .jpg") << false << "run" << QStringList{"run.jpg"};
    QTest::newRow("dual, no suffix gets .jpg")
        << true << "run" << QStringList{"run_1.jpg", "run_2.jpg"};
    // "b" is not an image suffix, so ".jpg" is added to the whole name and the part after the dot
    // stays.
    QTest::newRow("unknown suffix gets .jpg") << false << "a.b" << QStringList{"a.b.jpg"};
    QTest::newRow("known suffix in capitals kept") << false << "run.PNG" << QStringList{"run.PNG"};
    QTest::newRow("cancelled") << false << "" << QStringList{};
}

void tst_Widget::saveImageNamesFiles()
{
    QFETCH(bool, dual);
    QFETCH(QString, chosen);
    QFETCH(QStringList, written);

    QTemporaryDir dir;
    Widget window;
    window.show();
    // The charts get their final size once the window is laid out and exposed, and the images are
    // compared with that size below.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *chart2 = window.findChild<DMMChart *>("chart2");
    QVERIFY(chart2 && !chart2->isVisible());
    // The visibility of the second chart is what makes this a dual display case; no reading from
    // the meter is needed. Processing the events afterwards lets the layout share out the space
    // before the images are taken.
    chart2->setVisible(dual);
    QCoreApplication::processEvents();

    // The answer has to be waiting before the action is triggered, as the dialog blocks until it
    // is closed.
    answerNextFileDialog(chosen.isEmpty() ? QString() : dir.filePath(chosen));
    window.findChild<QAction *>("actionSaveImage")->trigger();

    // Sorting by name puts "_1" before "_2", the order used in the expected lists. Listing the
    // whole directory also catches files that should not have been written.
    QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, written);
    for (const QString &file : files) {
        const QImage image(dir.filePath(file));
        // The file name tells which chart to compare with: "_2.jpg" is the second one, any other
        // name the first. Loading the image also proves that it can be decoded, because a null
        // image has an empty size.
        QCOMPARE(image.size(), file.endsWith("_2.jpg")
                                   ? chart2->size()
                                   : window.findChild<DMMChart *>("chart")->size());
    }
}

void tst_Widget::windowLayout()
{
    // Remembered before any window exists, for the comparison after the window and its docks have
    // been destroyed.
    QStyle *applicationStyle = QApplication::style();
    {
        Widget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The default size, unless the screen is too small for it (offscreen: 800 x 600).
        const QRect available = window.screen()->availableGeometry();
        // On a smaller screen the default size can't be expected, so the test only asks that the
        // window and its frame fit into the available area.
        if (available.width() >= 1100 && available.height() >= 700)
            QCOMPARE(window.size(), QSize(1000, 600));
        else
            QVERIFY(available.contains(window.frameGeometry()));
        QVERIFY(!window.findChild<QWidget *>("chart2")->isVisible());
        auto *table = window.findChild<QTableView *>("tv");
        QVERIFY(!table->horizontalHeader()->sectionsClickable());
        QVERIFY(table->columnWidth(1) >= 130);
        // The fixed minimum above may be too narrow for a large font, so the width is also
        // measured against a full date and time in the table's own font.
        QVERIFY(table->columnWidth(1) >
                table->fontMetrics().horizontalAdvance("2026-12-17 20:29:19"));
        QVERIFY(!window.findChild<QLabel *>("lcdFlagTop1")->isVisible());

        // Each dock paints its title icon through a style of its own, also when floating.
        QSet<QStyle *> styles;
        for (const char *name : {"dwLCD", "dwRecord", "dwChart"}) {
            auto *dock = window.findChild<QDockWidget *>(name);
            QVERIFY(qobject_cast<iconned_dock_style *>(dock->style()));
            styles << dock->style();
        }
        // The set drops equal pointers, so a size of 3 means that no two docks share a style.
        QCOMPARE(styles.size(), 3);
        auto *lcd = window.findChild<QDockWidget *>("dwLCD");
        // Floating turns the dock into a window of its own, and its style has to survive that
        // change. The grab then renders the dock, which runs the style's painting code in this
        // state too.
        lcd->setFloating(true);
        QVERIFY(qobject_cast<iconned_dock_style *>(lcd->style()));
        lcd->grab();

        // The option actions sit at the right end of the first toolbar row.
        auto *toolBar = window.findChild<QToolBar *>("mainToolBar");
        // The position is compared with the middle of the toolbar, because the exact place depends
        // on fonts and icon sizes.
        QVERIFY(toolBar->widgetForAction(window.findChild<QAction *>("actionOption"))->x() >
                toolBar->width() / 2);
    }
    // The docks' styles never take the application's style with them.
    QCOMPARE(QApplication::style(), applicationStyle);
    // Uses the style object itself, where the pointer comparison above would not notice that it
    // had been destroyed.
    QVERIFY(QApplication::style()->objectName().size() > 0);
}

void tst_Widget::actionsFollowTheLink()
{
    Widget window;
    // Connect, Disconnect, Start, Stop.
    QCOMPARE(actionStates(window), (QList<bool>{true, false, true, true}));
    fake()->emitOpened();
    QCOMPARE(actionStates(window), (QList<bool>{false, true, true, false}));
    // The device count moves Connect alone: 2 enables it even while the link is open, 0 disables
    // it, and the other three keep their state.
    fake()->emitUsbRefreshed(2);
    QCOMPARE(actionStates(window), (QList<bool>{true, true, true, false}));
    fake()->emitUsbRefreshed(0);
    QCOMPARE(actionStates(window), (QList<bool>{false, true, true, false}));
    fake()->emitClosed();
    // Closing enables Connect again, although the last reported count was 0.
    QCOMPARE(actionStates(window), (QList<bool>{true, false, false, false}));

    window.findChild<QAction *>("actionDisconnect")->trigger();
    QCOMPARE(fake()->calls().last(), QStringLiteral("close"));
}

void tst_Widget::connectChoosesADevice_data()
{
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<int>("choice");
    // What the chooser showed, in the form answerNextChooser() collects it: the entries, the
    // preselected index and the title. It stays empty where no dialog is expected.
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("one device, no dialog")
        << QStringList{"A"} << 0 << QStringList{} << QStringList{"selectDevice(A)", "open(port)"};
    // The selection is still passed on, as null, but open must not follow. A cancelled chooser
    // ends in the same way.
    QTest::newRow("no device, nothing opened")
        << QStringList{} << 0 << QStringList{} << QStringList{"selectDevice(null)"};
    QTest::newRow("three devices, first kept")
        << QStringList{"A", "B", "C"} << 0 << QStringList{"A", "B", "C", "0", "Device List"}
        << QStringList{"selectDevice(A)", "open(port)"};
    QTest::newRow("three devices, third chosen")
        << QStringList{"A", "B", "C"} << 2 << QStringList{"A", "B", "C", "0", "Device List"}
        << QStringList{"selectDevice(C)", "open(port)"};
    QTest::newRow("chooser cancelled")
        << QStringList{"A", "B"} << -1 << QStringList{"A", "B", "0", "Device List"}
        << QStringList{"selectDevice(null)"};
}

void tst_Widget::connectChoosesADevice()
{
    QFETCH(QStringList, devices);
    QFETCH(int, choice);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, calls);

    fake()->setDevices(devices);
    Widget window;
    fake()->reset();
    // The list is given again after the reset, so that it is in place when Connect asks for the
    // devices.
    fake()->setDevices(devices);
    QStringList seen;
    // A chooser is expected only from two devices on. With fewer, no answer is prepared, so none
    // is left waiting for a dialog of a later test.
    if (devices.size() > 1)
        answerNextChooser(choice, &seen);
    auto *connectAction = window.findChild<QAction *>("actionConnect");
    // With no device the window starts with Connect disabled. Enabling it by hand lets the empty
    // row go through the same trigger as the others.
    connectAction->setEnabled(true);
    connectAction->trigger();
    QCOMPARE(seen, listed);
    QCOMPARE(fake()->calls(), calls);
}

void tst_Widget::failedOpenIsReported()
{
    Widget window;
    // The failure is set before Connect is triggered, and the message box is answered from a
    // prepared handler because it blocks the trigger.
    fake()->setOpenResult(false);
    QString text;
    answerNextMessageBox(&text);
    window.findChild<QAction *>("actionConnect")->trigger();
    QCOMPARE(text, QStringLiteral("Failed to open device."));
    // These are the states from before the attempt: a failed open must not make the window look
    // connected.
    QCOMPARE(actionStates(window), (QList<bool>{true, false, true, true}));
}

void tst_Widget::printShowsAPreview()
{
    Widget window;
    // Starts as false, so the test also fails when no preview appears.
    bool maximized = false;
    onNextModal("QPrintPreviewDialog", [&maximized](QWidget *modal) {
        // The state is read while the preview is still open. Rejecting it afterwards lets
        // trigger() return to the test.
        maximized = modal->windowState().testFlag(Qt::WindowMaximized);
        static_cast<QDialog *>(modal)->reject();
    });
    window.findChild<QAction *>("actionPrint")->trigger();
    QVERIFY(maximized);
}

QTEST_MAIN(tst_Widget)
#include "tst_Widget.moc"
