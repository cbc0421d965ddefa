// SPDX-License-Identifier: GPL-3.0-or-later
// The meter's measuring functions: their ranges, texts and mode records, fixed for the run.
#include "MeterFunction.h"

#include "FunctionCodes.h"

#include <array>
#include <vector>

namespace {

// Holds one fixed table of the measuring functions and answers lookups by wire code or by select
// position. The first find() or all() call builds it and later calls only read it, so both hand
// out the same lasting pointers. The constructor registers the functions in select order, then
// indexes the finished vector twice. A range's position in its function's list is the index that
// readings carry, so reordering the rows changes what a reading means.
struct FunctionTable
{
    std::vector<MeterFunction> functions;
    QVector<const MeterFunction *> order;
    std::array<const MeterFunction *, 256> byCode{};

    FunctionTable();
};

// Rows run from the smallest range up, as VirtualMeter::autoRange() relies on. The exponent refers
// to the base unit but the decimals to the shown unit, so the exponent is the prefix's power minus
// the decimals: for 600mV it is -3 - 1 = -4, and 5999 counts show as 599.9 mV, which is 0.5999 V.
QVector<MeterRange> voltRanges(const QString &topText, qint32 topCounts)
{
    return {{QStringLiteral("600mV"), QStringLiteral("mV"), -4, 1, 5999},
            {QStringLiteral("6V"), QStringLiteral("V"), -3, 3, 5999},
            {QStringLiteral("60V"), QStringLiteral("V"), -2, 2, 5999},
            {QStringLiteral("600V"), QStringLiteral("V"), -1, 1, 5999},
            {topText, QStringLiteral("V"), 0, 0, topCounts}};
}

QVector<MeterRange> ampRanges()
{
    // The last row ends at 1000 counts of 10^-2 A, so it overloads above 10.00 A, not above 59.99
    // A.
    return {{QStringLiteral("60mA"), QStringLiteral("mA"), -5, 2, 5999},
            {QStringLiteral("600mA"), QStringLiteral("mA"), -4, 1, 5999},
            {QStringLiteral("10A"), QStringLiteral("A"), -2, 2, 1000}};
}

FunctionTable::FunctionTable()
{
    const QString ohm = QStringLiteral("Ω");
    const QString kOhm = QStringLiteral("kΩ");
    const QString mOhm = QStringLiteral("MΩ");
    auto add = [this](quint8 code, const char *name, MeterFunction::Coupling coupling,
                      const QVector<MeterRange> &ranges) {
        // The size is read before the element is added, so the first function gets index 0 and the
        // fifteenth, duty cycle, gets 14.
        functions.emplace_back(code, int(functions.size()), QString::fromUtf8(name), coupling,
                               ranges);
    };
    add(FunctionCodes::dcVolts, "DC V", MeterFunction::Dc,
        voltRanges(QStringLiteral("1000V"), 1000));
    add(FunctionCodes::acVolts, "AC V", MeterFunction::Ac, voltRanges(QStringLiteral("750V"), 750));
    add(FunctionCodes::dcAmps, "DC A", MeterFunction::Dc, ampRanges());
    add(FunctionCodes::acAmps, "AC A", MeterFunction::Ac, ampRanges());
    add(FunctionCodes::ohms, "Ohm", MeterFunction::NoCoupling,
        {{QStringLiteral("600Ω"), ohm, -1, 1, 5999},
         {QStringLiteral("6kΩ"), kOhm, 0, 3, 5999},
         {QStringLiteral("60kΩ"), kOhm, 1, 2, 5999},
         {QStringLiteral("600kΩ"), kOhm, 2, 1, 5999},
         {QStringLiteral("6MΩ"), mOhm, 3, 3, 5999},
         {QStringLiteral("60MΩ"), mOhm, 4, 2, 5999}});
    add(FunctionCodes::continuity, "Cont", MeterFunction::NoCoupling,
        {{QStringLiteral("600Ω"), ohm, -1, 1, 5999}});
    add(FunctionCodes::diode, "Diode", MeterFunction::NoCoupling,
        {{QStringLiteral("3V"), QStringLiteral("V"), -3, 3, 2999}});
    add(FunctionCodes::capacitance, "Cap", MeterFunction::NoCoupling,
        {{QStringLiteral("6nF"), QStringLiteral("nF"), -12, 3, 5999},
         {QStringLiteral("60nF"), QStringLiteral("nF"), -11, 2, 5999},
         {QStringLiteral("600nF"), QStringLiteral("nF"), -10, 1, 5999},
         {QStringLiteral("6µF"), QStringLiteral("µF"), -9, 3, 5999},
         {QStringLiteral("60µF"), QStringLiteral("µF"), -8, 2, 5999},
         {QStringLiteral("600µF"), QStringLiteral("µF"), -7, 1, 5999},
         {QStringLiteral("6mF"), QStringLiteral("mF"), -6, 3, 5999}});
    add(FunctionCodes::frequency, "Freq", MeterFunction::NoCoupling,
        {{QStringLiteral("60Hz"), QStringLiteral("Hz"), -2, 2, 5999},
         {QStringLiteral("600Hz"), QStringLiteral("Hz"), -1, 1, 5999},
         {QStringLiteral("6kHz"), QStringLiteral("kHz"), 0, 3, 5999},
         {QStringLiteral("60kHz"), QStringLiteral("kHz"), 1, 2, 5999},
         {QStringLiteral("600kHz"), QStringLiteral("kHz"), 2, 1, 5999},
         {QStringLiteral("6MHz"), QStringLiteral("MHz"), 3, 3, 5999},
         {QStringLiteral("60MHz"), QStringLiteral("MHz"), 4, 2, 5999}});
    add(FunctionCodes::inductance, "Ind", MeterFunction::NoCoupling,
        {{QStringLiteral("6mH"), QStringLiteral("mH"), -6, 3, 5999},
         {QStringLiteral("60mH"), QStringLiteral("mH"), -5, 2, 5999},
         {QStringLiteral("600mH"), QStringLiteral("mH"), -4, 1, 5999},
         {QStringLiteral("6H"), QStringLiteral("H"), -3, 3, 5999},
         {QStringLiteral("60H"), QStringLiteral("H"), -2, 2, 5999}});
    add(FunctionCodes::conductance, "Cond", MeterFunction::NoCoupling,
        {{QStringLiteral("60nS"), QStringLiteral("nS"), -11, 2, 5999},
         {QStringLiteral("600nS"), QStringLiteral("nS"), -10, 1, 5999},
         {QStringLiteral("6µS"), QStringLiteral("µS"), -9, 3, 5999},
         {QStringLiteral("60µS"), QStringLiteral("µS"), -8, 2, 5999}});
    add(FunctionCodes::temperature, "Temp", MeterFunction::NoCoupling,
        {{QStringLiteral("600°C"), QStringLiteral("°C"), -1, 1, 5999}});
    add(FunctionCodes::period, "Period", MeterFunction::NoCoupling,
        {{QStringLiteral("6ms"), QStringLiteral("ms"), -6, 3, 5999},
         {QStringLiteral("60ms"), QStringLiteral("ms"), -5, 2, 5999},
         {QStringLiteral("600ms"), QStringLiteral("ms"), -4, 1, 5999},
         {QStringLiteral("6s"), QStringLiteral("s"), -3, 3, 5999}});
    add(FunctionCodes::acDcVolts, "AC+DC V", MeterFunction::Alternating,
        voltRanges(QStringLiteral("750V"), 750));
    // Must stay last: the virtual meter's select key leaves out the final entry of the order.
    add(FunctionCodes::dutyCycle, "Duty", MeterFunction::NoCoupling,
        {{QStringLiteral("100%"), QStringLiteral("%"), -1, 1, 1000}});
    // Pointers are taken only after the last add(), since a growing vector moves its elements and
    // would leave earlier pointers dangling. Codes without a function keep the null from byCode{}.
    for (const MeterFunction &function : functions) {
        order.append(&function);
        byCode[function.code()] = &function;
    }
}

const FunctionTable &table()
{
    // Initialised once, even if several threads make the first call together. A copy of the table
    // would still point into the source's elements, so it is handed out by reference only.
    static const FunctionTable instance;
    return instance;
}

} // namespace

// The mode's first value keeps the select index in its low eight bits and the code above them:
// code 3 at index 2 gives 3 * 256 + 2 = 770. An index of 256 or more would run into the code.
MeterFunction::MeterFunction(quint8 code, int selectIndex, const QString &name, Coupling coupling,
                             const QVector<MeterRange> &ranges)
    : m_code(code), m_name(name), m_coupling(coupling), m_ranges(ranges),
      m_mode(quint64(code) << 8 | quint64(selectIndex), quint32(ranges.size()), name)
{
}

const MeterFunction *MeterFunction::find(quint8 code)
{
    return table().byCode[code];
}

const QVector<const MeterFunction *> &MeterFunction::all()
{
    return table().order;
}
