// SPDX-License-Identifier: GPL-3.0-or-later
// The meter's remote command codes, one byte each, and their names on a command line.
#include "MeterCommand.h"

namespace MeterCommand {

namespace {

// Translates between a meter's command bytes and their command-line names by searching one table
// in order, so a new key needs a single row here. DisplayTest has no row: fromName() cannot yield
// it.
struct Named
{
    const char *name;
    Code code;
};

constexpr Named keys[] = {
    {"select", Select},
    {"manual", RangeManual},
    {"auto", RangeAuto},
    {"rel", Rel},
    {"hz", Hz},
    {"hold", Hold},
    {"light", Light},
    {"peak", Peak},
    {"exit-peak", ExitPeak},
    {"maxmin", MaxMin},
    {"exit-maxmin", ExitMaxMin},
};

} // namespace

// Matching is case-sensitive, and code is left untouched when the result is false.
bool fromName(const QString &name, Code *code)
{
    for (const Named &key : keys) {
        if (name == QLatin1String(key.name)) {
            *code = key.code;
            return true;
        }
    }
    return false;
}

QStringList names()
{
    QStringList list;
    for (const Named &key : keys)
        list.append(QLatin1String(key.name));
    return list;
}

QString nameOf(quint8 code)
{
    for (const Named &key : keys) {
        if (key.code == code)
            return QLatin1String(key.name);
    }
    // Two digits, padded with zero: DisplayTest gives "0x54", a code of 5 gives "0x05".
    return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
}

} // namespace MeterCommand
