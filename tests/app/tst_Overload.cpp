// SPDX-License-Identifier: GPL-3.0-or-later
// An overload reading in the window: its text on the LCD and in the table, a gap in the chart.
#include "DMMChart.h"
#include "DmmData.h"
#include "FakeMeterControl.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>
#include <limits>

// Five readings go from the fake meter into a real window, the third of them infinite, and the
// LCD, the table and the chart are then read back. Each data row gives the function number, the
// signed infinity and the text that stands for it.
class tst_Overload : public QObject
{
    Q_OBJECT

private slots:
    void textShownLineBroken_data();
    void textShownLineBroken();
};

void tst_Overload::textShownLineBroken_data()
{
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::addColumn<int>("function");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("OL, scaled by prefix") << 6 << infinity << "OL";
    QTest::newRow("-OL") << 3 << -infinity << "-OL";
    QTest::newRow("open continuity") << 7 << infinity << "OL";
}

void tst_Overload::textShownLineBroken()
{
    QFETCH(int, function);
    QFETCH(double, value);
    QFETCH(QString, text);

    fake()->reset();
    // The function number goes above the low byte: 6 << 8 is 1536. Declared before the window, the
    // mode is destroyed after it.
    const DmmMode mode(quint64(function) << 8, 1, QStringLiteral("MODE"));
    Widget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *lcd = window.findChild<QLineEdit *>("lcdPrimary");
    QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();
    auto show = [&](double number, const QString &shown) {
        DmmData *data = reading(shown, QStringLiteral("Function %1").arg(function), &mode);
        data->setValue(number);
        data->setUnit(QStringLiteral("kΩ"));
        // The flag follows from the number, so 1.5 is an ordinary reading and either infinity an
        // overload.
        data->setOverload(!std::isfinite(number));
        fake()->emitDisplay(data);
    };

    show(1.5, "1.500");
    show(2.5, "2.500");
    show(value, text);
    QCOMPARE(lcd->text(), text);
    show(2.0, "2.000");
    show(1.0, "1.000");

    QCOMPARE(table->rowCount(), 5);
    // The overload is the third of five readings, so it has row 2; column 4 holds the text.
    QCOMPARE(table->index(2, 4).data().toString(), text);
    QCOMPARE(table->index(3, 4).data().toString(), QStringLiteral("2.000"));
    auto *chart = window.findChild<DMMChart *>("chart");
    chart->grab(); // the view is laid out when the chart is painted
    const QVector<QPolygon> polylines = chart->linePolylines(chart->lines().first(), false);
    // The infinite reading adds no point and splits the line: 1.5 and 2.5 before it, 2.0 and 1.0
    // after it.
    QCOMPARE(polylines.size(), 2);
    QCOMPARE(polylines.at(0).size(), 2);
    QCOMPARE(polylines.at(1).size(), 2);
    // The scale comes from the numbers the meter measured.
    QVERIFY(std::isfinite(chart->yMin()) && std::isfinite(chart->yMax()));
    window.close();
}

QTEST_MAIN(tst_Overload)
#include "tst_Overload.moc"
