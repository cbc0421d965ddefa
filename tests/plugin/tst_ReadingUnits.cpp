// SPDX-License-Identifier: GPL-3.0-or-later
// Every function and range of the meter: the value is in the base unit of the display's unit.
#include "DmmData.h"
#include "MeterFunction.h"
#include "MeterReading.h"
#include "Reading.h"
#include "ReadingBuilder.h"
#include "SiUnit.h"

#include <QtTest>
#include <cmath>
#include <memory>

class tst_ReadingUnits : public QObject
{
    Q_OBJECT

private slots:
    void valueInBaseUnit_data();
    void valueInBaseUnit();
};

void tst_ReadingUnits::valueInBaseUnit_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("baseUnit");
    // The base unit each function's readings are in, whatever the range.
    const QHash<QString, QString> bases = {
        {"DC V", "V"}, {"AC V", "V"},  {"DC A", "A"},   {"AC A", "A"},    {"Ohm", "Ω"},
        {"Cont", "Ω"}, {"Diode", "V"}, {"Cap", "F"},    {"Freq", "Hz"},   {"Ind", "H"},
        {"Cond", "S"}, {"Temp", "°C"}, {"Period", "s"}, {"AC+DC V", "V"}, {"Duty", "%"}};
    for (const MeterFunction *function : MeterFunction::all()) {
        QVERIFY2(bases.contains(function->name()), qPrintable(function->name()));
        for (int range = 0; range < function->ranges().size(); ++range) {
            QTest::addRow("%s %s", qPrintable(function->name()),
                          qPrintable(function->ranges().at(range).text))
                << int(function->code()) << range << bases.value(function->name());
        }
    }
}

void tst_ReadingUnits::valueInBaseUnit()
{
    QFETCH(int, code);
    QFETCH(int, range);
    QFETCH(QString, baseUnit);
    const MeterRange &scale = MeterFunction::find(quint8(code))->ranges().at(range);
    MeterReading frame;
    frame.function = quint8(code);
    frame.range = quint8(range);
    frame.counts = qMin(1234, scale.maxCounts);
    frame.exponent = scale.exponent;
    // The display as the meter shows it: the counts with the range's decimals.
    const QByteArray text =
        QByteArray::number(frame.counts / std::pow(10.0, scale.decimals), 'f', scale.decimals);
    frame.textLength = quint8(text.size());
    std::copy(text.begin(), text.end(), frame.text);

    const std::unique_ptr<DmmData> data(ReadingBuilder::build(frame, QDateTime()));
    const Reading reading = Reading::fromData(*data);
    QCOMPARE(reading.unit, scale.unit);
    QCOMPARE(reading.baseUnit, baseUnit);
    double factor = 0.0;
    QString base;
    SiUnit::split(reading.unit, &factor, &base);
    QCOMPARE(base, baseUnit);
    // "125.3" mA is 0.1253 A: the number, the unit and the value agree.
    const double shown = text.toDouble() * factor;
    QVERIFY2(std::fabs(reading.value - shown) <= 1e-12 * std::fabs(shown),
             qPrintable(QStringLiteral("%1 %2 but value %3")
                            .arg(QString::fromLatin1(text), reading.unit)
                            .arg(reading.value, 0, 'g', 17)));
}

QTEST_GUILESS_MAIN(tst_ReadingUnits)
#include "tst_ReadingUnits.moc"
