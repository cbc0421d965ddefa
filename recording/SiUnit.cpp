// SPDX-License-Identifier: GPL-3.0-or-later
// Units as a meter shows them: SI prefixes split off, quantities parsed and printed.
#include "SiUnit.h"

#include <QStringList>
#include <cmath>

namespace {

struct Prefix
{
    QChar symbol;
    int exponent;
};

const Prefix prefixes[] = {{QLatin1Char('p'), -12}, {QLatin1Char('n'), -9}, {QChar(0x00B5), -6},
                           {QLatin1Char('u'), -6},  {QLatin1Char('m'), -3}, {QLatin1Char('k'), 3},
                           {QLatin1Char('M'), 6},   {QLatin1Char('G'), 9}};

// The base units a meter shows that take a prefix.
const QStringList &prefixedBases()
{
    static const QStringList bases = {
        QStringLiteral("V"), QStringLiteral("A"),  QStringLiteral("Ω"),
        QStringLiteral("F"), QStringLiteral("Hz"), QStringLiteral("S"),
        QStringLiteral("s"), QStringLiteral("W"),  QStringLiteral("H")};
    return bases;
}

// Units written without a prefix.
const QStringList &plainBases()
{
    static const QStringList bases = {QStringLiteral("°C"), QStringLiteral("°F"),
                                      QStringLiteral("%")};
    return bases;
}

bool prefixExponent(QChar symbol, int *exponent)
{
    for (const Prefix &prefix : prefixes) {
        if (prefix.symbol == symbol) {
            *exponent = prefix.exponent;
            return true;
        }
    }
    return false;
}

// value * 10^exponent with one rounding: the powers of ten used here are exact in a double,
// and a negative exponent divides, so 100 at 10^-3 is the double nearest 0.1.
double scaled(double value, int exponent)
{
    double power = 1.0;
    for (int i = 0; i < std::abs(exponent); ++i)
        power *= 10.0;
    return exponent < 0 ? value / power : value * power;
}

QString typedBase(const QString &text)
{
    // What a keyboard offers for Ω and the degree sign.
    if (text.compare(QLatin1String("ohm"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Ω");
    if (text == QLatin1String("C") || text == QLatin1String("degC"))
        return QStringLiteral("°C");
    if (text == QLatin1String("degF"))
        return QStringLiteral("°F");
    return text;
}

} // namespace

namespace SiUnit {

void split(const QString &unit, double *factor, QString *base)
{
    int exponent = 0;
    if (unit.size() >= 2 && prefixExponent(unit.at(0), &exponent) &&
        prefixedBases().contains(unit.mid(1))) {
        *factor = scaled(1.0, exponent);
        *base = unit.mid(1);
        return;
    }
    *factor = 1.0;
    *base = unit;
}

QString format(double value, const QString &baseUnit)
{
    const bool prefixed = !baseUnit.isEmpty() && !plainBases().contains(baseUnit);
    int exponent = 0;
    if (prefixed && value != 0.0 && std::isfinite(value)) {
        const double magnitude = std::fabs(value);
        exponent = int(std::floor(std::log10(magnitude) / 3.0)) * 3;
        exponent = qBound(-12, exponent, 9);
        // Rounding to seven digits may carry into the next thousand: 999.99999 mV is 1 V.
        if (QString::number(scaled(magnitude, -exponent), 'g', 7).toDouble() >= 1000.0 &&
            exponent < 9)
            exponent += 3;
    }
    QString symbol;
    for (const Prefix &prefix : prefixes) {
        if (prefix.exponent == exponent && prefix.symbol != QLatin1Char('u'))
            symbol = prefix.symbol;
    }
    const QString number = QString::number(scaled(value, -exponent), 'g', 7);
    if (baseUnit.isEmpty())
        return number;
    return number + QLatin1Char(' ') + symbol + baseUnit;
}

bool parseQuantity(const QString &text, double *value, QString *baseUnit)
{
    const QString trimmed = text.trimmed();
    // The number is the longest leading part that reads as one.
    int end = 0;
    static const QString numberChars = QStringLiteral("0123456789.+-eE");
    while (end < trimmed.size() && numberChars.contains(trimmed.at(end)))
        ++end;
    // "5e" is 5 and the unit "e"? No unit starts with e; but "1E" is not a number either:
    // step back over a trailing exponent letter or sign.
    bool ok = false;
    double number = 0.0;
    while (end > 0) {
        number = trimmed.left(end).toDouble(&ok);
        if (ok)
            break;
        --end;
    }
    if (!ok)
        return false;
    const QString unit = typedBase(trimmed.mid(end).trimmed());
    QString base;
    int exponent = 0;
    if (unit.isEmpty() || prefixedBases().contains(unit) || plainBases().contains(unit)) {
        base = unit;
    } else if (prefixExponent(unit.at(0), &exponent)) {
        base = typedBase(unit.mid(1));
        if (!base.isEmpty() && !prefixedBases().contains(base))
            return false;
    } else {
        return false;
    }
    const double result = scaled(number, exponent);
    if (!std::isfinite(result))
        return false;
    *value = result;
    *baseUnit = base;
    return true;
}

} // namespace SiUnit
