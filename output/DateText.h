// SPDX-License-Identifier: GPL-3.0-or-later
// Dates as the spreadsheet stores them: day numbers, date formats and date texts.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

class DateText
{
public:
    // Days from 1899-12-30; the time of day is the fraction.
    static double dayNumber(const QDate &date);

    // Whether a number format shows its number as a date or a time: it holds a date or
    // time code (y, m, d, h, s in either case) outside quoted text, escaped characters and
    // bracketed colours or conditions.
    static bool isDateFormat(const QString &format);

    // A date text as the spreadsheet turns it into a date in a cell formatted for dates:
    // year-month-day with "-" or "/", optionally followed by hours:minutes[:seconds]. Days
    // before 1900 and impossible dates or times are no date, and stay text. Sets *days and
    // *withTime only on success.
    static bool parse(QStringView text, double *days, bool *withTime);
};
