// SPDX-License-Identifier: GPL-3.0-or-later
// The window's layout across show events, and a record table whose columns fit their texts.
#include "DataModel.h"
#include "DmmData.h"
#include "FakeMeterControl.h"
#include "SettingsReader.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>

class tst_WindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void restoreFromMinimisedKeepsTheLayout();
    void columnsFitTheirTexts_data();
    void columnsFitTheirTexts();
};

void tst_WindowLayout::init()
{
    QVERIFY(fake());
    fake()->reset();
    QFile::remove(SettingsReader::filePath());
}

void tst_WindowLayout::cleanup()
{
    init();
    QApplication::setFont(QFont());
}

void tst_WindowLayout::restoreFromMinimisedKeepsTheLayout()
{
    // A stored layout with every dock in its place.
    {
        Widget window;
        window.show();
        window.close();
    }
    QVERIFY(QFile::exists(SettingsReader::filePath()));

    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *lcd = window.findChild<QDockWidget *>("dwLCD");
    auto *chart = window.findChild<QDockWidget *>("dwChart");
    QVERIFY(!lcd->isFloating() && chart->isVisible());

    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    lcd->setFloating(true);
    chart->hide();
    window.setWindowTitle("changed while minimised");
    window.showNormal();
    QTRY_VERIFY(!window.isMinimized());

    // The show event ran (the title is set again) and left the docks as the user had them.
    QCOMPARE(window.windowTitle(), QStringLiteral("DV215340 v1.03 "));
    QVERIFY(lcd->isFloating());
    QVERIFY(!chart->isVisible());
}

void tst_WindowLayout::columnsFitTheirTexts_data()
{
    QTest::addColumn<int>("pointSize");

    QTest::newRow("system font") << 0;
    QTest::newRow("large font") << 16;
}

void tst_WindowLayout::columnsFitTheirTexts()
{
    QFETCH(int, pointSize);
    if (pointSize > 0) {
        QFont font = QApplication::font();
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }

    // The widest texts of each kind the meter shows.
    const QStringList functions = {"DC V", "Period", "AC V"};
    const QStringList ranges = {"600mV", "600kΩ", "600kHz"};
    const QStringList values = {"-10.448", "-5.999", "OL"};
    const QStringList units = {"kΩ", "MHz", "°C"};
    const DmmMode mode(1 << 8, 5, "DCV");

    Widget window;
    auto *table = window.findChild<QTableView *>("tv");
    auto *model = qobject_cast<DataModel *>(table->model());
    QVERIFY(model);
    for (int i = 0; i < functions.size(); ++i) {
        auto *data = new DmmData(&mode);
        data->setDateTime(QDateTime(QDate(2026, 12, 17), QTime(20, 29, 19)));
        data->setFunction(functions.at(i));
        data->setRange(ranges.at(i));
        data->setValueText(values.at(i));
        data->setUnit(units.at(i));
        model->append(data);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QFontMetrics metrics(table->font());
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const int specWidths[] = {50, 130, 60, 50, 60, 50};
    QHeaderView *header = table->horizontalHeader();
    for (int column = 0; column < 6; ++column) {
        const int width = table->columnWidth(column);
        const QString where = QString("column %1, width %2").arg(column).arg(width);
        QVERIFY2(width >= specWidths[column], qPrintable(where));
        QVERIFY2(width >= header->sectionSizeHint(column), qPrintable(where));
        // The view's own measure of the recorded cells.
        for (int row = 0; row < model->rowCount(); ++row)
            QVERIFY2(width >= table->sizeHintForIndex(model->index(row, column)).width(),
                     qPrintable(where));
    }
    QVERIFY(table->columnWidth(0) >= metrics.horizontalAdvance("999999") + margins);
    QVERIFY(table->columnWidth(1) >= metrics.horizontalAdvance("2026-12-17 20:29:19") + margins);
    if (pointSize > 0)
        QVERIFY2(table->columnWidth(4) > 60, "a larger font widens the columns");
}

QTEST_MAIN(tst_WindowLayout)
#include "tst_WindowLayout.moc"
