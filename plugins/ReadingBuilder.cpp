// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the host's reading records from decoded readings, sharing every repeated text.
#include "ReadingBuilder.h"

#include "MeterFunction.h"

#include <QCoreApplication>
#include <limits>

namespace {

// Indexed by the Max, Min and Peak flags taken together.
const QString &bottomText(quint16 flags)
{
    static const QString texts[8] = {
        QString(),
        QStringLiteral("MAX"),
        QStringLiteral("MIN"),
        QStringLiteral("MAX MIN"),
        QStringLiteral("PEAK"),
        QStringLiteral("P-MAX"),
        QStringLiteral("P-MIN"),
        QStringLiteral("P-MAX MIN"),
    };
    return texts[(flags >> 8) & 0x7];
}

// Indexed by the AC and DC coupling flags taken together.
const QString &couplingText(quint16 flags)
{
    static const QString texts[4] = {QString(), QStringLiteral("AC"), QStringLiteral("DC"),
                                     QStringLiteral("AC+DC")};
    return texts[(flags >> 5) & 0x3];
}

const QString &autoPowerOffText()
{
    static const QString text = QStringLiteral("APO");
    return text;
}

// The dual display names the half it shows, so the function text follows the coupling.
const QString &alternatingName(quint16 flags)
{
    static const QString ac = QStringLiteral("AC V");
    static const QString dc = QStringLiteral("DC V");
    return (flags & MeterReading::AcCoupling) ? ac : dc;
}

// Past the range's end the meter shows no number; its counts carry only the sign. The display
// test lights the overload annunciator with the rest but shows digits.
double valueOf(const MeterReading &reading)
{
    if (!reading.has(MeterReading::Overload) || reading.has(MeterReading::DisplayTest))
        return reading.value();
    const double infinity = std::numeric_limits<double>::infinity();
    return reading.counts < 0 ? -infinity : infinity;
}

} // namespace

DmmData *ReadingBuilder::build(const MeterReading &reading, const QDateTime &time)
{
    const MeterFunction *function = MeterFunction::find(reading.function);
    const MeterRange &range = function->ranges().at(reading.range);
    auto *data = new DmmData(function->mode());
    if (QCoreApplication *app = QCoreApplication::instance())
        data->moveToThread(app->thread());
    data->setDateTime(time);
    data->setValue(valueOf(reading));
    data->setValueText(QString::fromLatin1(reading.text, reading.textLength));
    data->setCounts(reading.counts);
    data->setUnit(range.unit);
    data->setRange(range.text);
    data->setFunction(function->coupling() == MeterFunction::Alternating
                          ? alternatingName(reading.flags)
                          : function->name());
    data->setBottomFlag(bottomText(reading.flags));
    data->setHold(reading.has(MeterReading::Hold));
    data->setRelative(reading.has(MeterReading::Relative));
    data->setOverload(reading.has(MeterReading::Overload));
    data->setManualRange(reading.has(MeterReading::ManualRange));
    data->setLowBattery(reading.has(MeterReading::LowBattery));
    if (reading.has(MeterReading::AutoPowerOff))
        data->setBottomFlagAlt(autoPowerOffText());
    data->setAcDc(couplingText(reading.flags));
    return data;
}
