// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog as the Options action runs it: filled from the plug-in, applied on OK.
#include "FakeMeterControl.h"
#include "IMyDmm.h"
#include "OptionDialog.h"
#include "SettingsReader.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// Runs the options dialog through a real window's Options action, with a fake plug-in that logs
// the calls made to it. A test prepares the fake or the settings file, registers a handler that
// works the dialog while it is open, then triggers the action and compares. Sampling values are
// checked on the fake, by its getters or its call log; the language is checked in the settings
// file, which savedLanguage() reads after closing the window. The fake and the file are shared
// between tests, so init() resets both.
IMyDmm *options()
{
    return qobject_cast<IMyDmm *>(fakeRoot());
}

// The language the window will save, read back through the settings file.
QString savedLanguage(Widget &window)
{
    // The window has to be closed before the read for the file to hold its final choice, so a test
    // calls this function last.
    window.close();
    QString language;
    SettingsReader::readFile([&language](const QString &key, const QString &text) {
        if (key == QLatin1String("Language"))
            language = text;
        return false;
    });
    return language;
}

// Call it before the window is built. The QFile closes on return, so the text is complete by then;
// fixed is written as 1 or 0.
void writeLanguage(const QString &language, bool fixed)
{
    QFile file(SettingsReader::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<options><FixedLanguage>%1</FixedLanguage><Language>%2</Language>"
                              "</options>")
                   .arg(int(fixed))
                   .arg(language)
                   .toUtf8());
}

} // namespace

class tst_OptionDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void filledFromThePlugin();
    void acceptedValuesGoToThePlugin();
    void languageChoice_data();
    void languageChoice();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
};

void tst_OptionDialog::init()
{
    // cancelChangesNothing() counts on 1000 sample points after this reset without setting them
    // itself.
    fake()->reset();
    QFile::remove(SettingsReader::filePath());
}

void tst_OptionDialog::cleanup()
{
    // Runs after a failed test too, so that even the last one leaves no settings file behind.
    QFile::remove(SettingsReader::filePath());
}

void tst_OptionDialog::filledFromThePlugin()
{
    // Zero lies below what the spin box can show: the dialog displays 1, and accepting it sends 1
    // back to the plug-in.
    options()->setSamplePoints(0);
    options()->setInfinite(true);
    options()->setSampleRate(0);
    options()->setSkipRepeat(true);
    Widget window;
    bool seen = false;
    onNextModal("OptionDialog", [&seen](QWidget *modal) {
        auto *dialog = static_cast<OptionDialog *>(modal);
        seen = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Options"));
        QCOMPARE(dialog->spbSamplePoints->value(), 1);
        QVERIFY(!dialog->spbSamplePoints->isEnabled());
        QCOMPARE(dialog->spbSampleRate->value(), 0);
        QCOMPARE(dialog->spbSampleRate->suffix(), QStringLiteral("mS"));
        QVERIFY(dialog->chkInfinite->isChecked() && dialog->chkSkipRepeat->isChecked());
        QVERIFY(dialog->cbbLanguage->isVisible());

        // Unticking Infinite makes the kept value editable again.
        dialog->chkInfinite->click();
        QVERIFY(dialog->spbSamplePoints->isEnabled());
        QCOMPARE(dialog->spbSamplePoints->value(), 1);
        dialog->btnOk->click();
    });
    // Counted after the setters above have run and the window is built, so that only the calls
    // caused by the dialog are compared, in their order.
    const int before = fake()->calls().size();
    window.findChild<QAction *>("actionOption")->trigger();
    QVERIFY(seen);
    QCOMPARE(fake()->calls().mid(before), (QStringList{"setSampleRate(0)", "setInfinite(0)",
                                                       "setSkipRepeat(1)", "setSamplePoints(1)"}));
}

void tst_OptionDialog::acceptedValuesGoToThePlugin()
{
    Widget window;
    onNextModal("OptionDialog", [](QWidget *modal) {
        auto *dialog = static_cast<OptionDialog *>(modal);
        dialog->spbSamplePoints->setValue(250);
        dialog->spbSampleRate->setValue(100);
        dialog->chkSkipRepeat->setChecked(true);
        dialog->chkInfinite->setChecked(true);
        // A disabled spin box still holds its value: 250 reaches the plug-in although Infinite is
        // on.
        QVERIFY(!dialog->spbSamplePoints->isEnabled());
        dialog->btnOk->click();
    });
    window.findChild<QAction *>("actionOption")->trigger();
    QCOMPARE(options()->samplePoints(), 250);
    QCOMPARE(options()->sampleRate(), 100);
    QVERIFY(options()->infinite() && options()->skipRepeat());
}

void tst_OptionDialog::languageChoice_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("fixed");
    // Row of the language list when the dialog opens: 0 for EN, 1 for OTHER, and 0 for the unknown
    // ZH.
    QTest::addColumn<int>("shownIndex");
    // Rows chosen one after the other; an empty list means OK is clicked without a choice.
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<QString>("saved");

    QTest::newRow("english to chinese") << "EN" << false << 0 << QList<int>{1} << "OTHER";
    // Picking 1 differs from the shown 0 and brings the message; picking 0 afterwards equals it
    // and brings none.
    QTest::newRow("chinese and back") << "EN" << false << 0 << QList<int>{1, 0} << "EN";
    QTest::newRow("opened in chinese") << "OTHER" << false << 1 << QList<int>{} << "OTHER";
    // Even with no pick, ZH is replaced by EN in the saved file.
    QTest::newRow("unknown becomes english") << "ZH" << false << 0 << QList<int>{} << "EN";
    QTest::newRow("fixed language") << "ZH" << true << 0 << QList<int>{} << "EN";
}

void tst_OptionDialog::languageChoice()
{
    QFETCH(QString, stored);
    QFETCH(bool, fixed);
    QFETCH(int, shownIndex);
    QFETCH(QList<int>, picks);
    QFETCH(QString, saved);

    writeLanguage(stored, fixed);
    Widget window;
    bool seen = false;
    onNextModal("OptionDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<OptionDialog *>(modal);
        seen = true;
        QCOMPARE(dialog->cbbLanguage->isVisible(), !fixed);
        QCOMPARE(dialog->cbbLanguage->currentIndex(), shownIndex);
        // Only a language other than the one the dialog opened with asks for a restart;
        // an unexpected message box would be left unanswered and stall the test.
        for (int pick : picks) {
            QString text;
            const bool restart = pick != shownIndex;
            if (restart)
                answerNextMessageBox(&text);
            // The message box opens inside this call, so its answer is registered first and text
            // is filled once the call returns.
            dialog->cbbLanguage->setCurrentIndex(pick);
            if (restart)
                QCOMPARE(text, QStringLiteral(
                                   "Please restart application for translation to take effect."));
        }
        dialog->btnOk->click();
    });
    window.findChild<QAction *>("actionOption")->trigger();
    QVERIFY(seen);
    QCOMPARE(savedLanguage(window), saved);
}

void tst_OptionDialog::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << "cancel";
    QTest::newRow("escape key") << "escape";
    QTest::newRow("window closed") << "close";
}

void tst_OptionDialog::cancelChangesNothing()
{
    QFETCH(QString, how);
    writeLanguage("EN", false);
    Widget window;
    QString message;
    onNextModal("OptionDialog", [&](QWidget *modal) {
        auto *dialog = static_cast<OptionDialog *>(modal);
        // Edited but not accepted: the plug-in must still have 1000 afterwards.
        dialog->spbSamplePoints->setValue(5);
        answerNextMessageBox(&message);
        dialog->cbbLanguage->setCurrentIndex(1);
        if (how == "cancel")
            dialog->btnCancel->click();
        else if (how == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    const int before = fake()->calls().size();
    window.findChild<QAction *>("actionOption")->trigger();
    // The restart message came at once, although the choice was then dropped.
    QVERIFY(!message.isEmpty());
    // Stricter than comparing values: no call may reach the plug-in, not even one that repeats the
    // old value.
    QCOMPARE(fake()->calls().mid(before), QStringList());
    QCOMPARE(options()->samplePoints(), 1000);
    QCOMPARE(savedLanguage(window), QStringLiteral("EN"));
}

QTEST_MAIN(tst_OptionDialog)
#include "tst_OptionDialog.moc"
