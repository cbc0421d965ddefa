// SPDX-License-Identifier: GPL-3.0-or-later
// The meter's measuring functions: their ranges, texts and mode records, fixed for the run.
#pragma once

#include "DmmMode.h"

#include <QString>
#include <QVector>

struct MeterRange
{
    QString text;    // the range as the meter names it, "6kΩ"
    QString unit;    // the unit the display shows in this range, "kΩ"
    qint8 exponent;  // value in the base unit = counts * 10^exponent
    quint8 decimals; // digits after the display's decimal point
    qint32 maxCounts;
};

class MeterFunction
{
public:
    enum Coupling { NoCoupling, Ac, Dc, Alternating };

    MeterFunction(quint8 code, int selectIndex, const QString &name, Coupling coupling,
                  const QVector<MeterRange> &ranges);

    quint8 code() const { return m_code; }
    const QString &name() const { return m_name; }
    Coupling coupling() const { return m_coupling; }
    const QVector<MeterRange> &ranges() const { return m_ranges; }
    bool hasAutoRange() const { return m_ranges.size() > 1; }
    const DmmMode *mode() const { return &m_mode; }

    // Null for a code the meter does not have.
    static const MeterFunction *find(quint8 code);
    // Every function, in the order the select key steps through them; duty cycle, reached
    // from frequency only, comes last.
    static const QVector<const MeterFunction *> &all();

private:
    quint8 m_code;
    QString m_name;
    Coupling m_coupling;
    QVector<MeterRange> m_ranges;
    DmmMode m_mode;
};
