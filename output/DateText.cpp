// SPDX-License-Identifier: GPL-3.0-or-later
// Dates as the spreadsheet stores them.
#include "DateText.h"

namespace {

// Reads between minDigits and maxDigits decimal digits at *position.
bool readNumber(QStringView text, int *position, int minDigits, int maxDigits, int *number)
{
    int digits = 0;
    int value = 0;
    // Stops at maxDigits even when more digits follow and leaves them for the caller's next check.
    // Callers ask for at most four digits, so value cannot overflow.
    while (*position < text.size() && digits < maxDigits) {
        const QChar c = text.at(*position);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        ++digits;
        ++*position;
    }
    *number = value;
    return digits >= minDigits;
}

// Moves past the character only on a match; at the end of the text it fails without reading.
bool readChar(QStringView text, int *position, QChar expected)
{
    if (*position >= text.size() || text.at(*position) != expected)
        return false;
    ++*position;
    return true;
}

} // namespace

double DateText::dayNumber(const QDate &date)
{
    // Counted from this day, 2000-01-01 is 36526.
    static const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(date));
}

bool DateText::isDateFormat(const QString &format)
{
    // Both flags carry over from one character to the next: the d in "[Red]0.00" is skipped and
    // the format stays a number, while "yyyy" outside quotes and brackets returns at its first
    // letter.
    bool quoted = false;
    bool bracketed = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (bracketed) {
            bracketed = c != QLatin1Char(']');
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('[')) {
            bracketed = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown or padded, not interpreted
        } else if (QStringLiteral("ymdhsYMDHS").contains(c)) {
            return true;
        }
    }
    return false;
}

bool DateText::parse(QStringView text, double *days, bool *withTime)
{
    text = text.trimmed();
    int position = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    // The second test also guards the read of the separator below: "2024" alone ends here.
    if (!readNumber(text, &position, 4, 4, &year) || position >= text.size())
        return false;
    const QChar separator = text.at(position);
    if (separator != QLatin1Char('-') && separator != QLatin1Char('/'))
        return false;
    ++position;
    // The same separator must come twice, so "2024-03/05" is refused.
    if (!readNumber(text, &position, 1, 2, &month) || !readChar(text, &position, separator) ||
        !readNumber(text, &position, 1, 2, &day))
        return false;
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1900)
        return false;

    int hour = 0;
    int minute = 0;
    int second = 0;
    // Anything after the day counts as a time and must start with a space, so "2024-01-015" fails
    // at its last digit.
    const bool timed = position < text.size();
    if (timed) {
        if (!readChar(text, &position, QLatin1Char(' ')) ||
            !readNumber(text, &position, 1, 2, &hour) ||
            !readChar(text, &position, QLatin1Char(':')) ||
            !readNumber(text, &position, 2, 2, &minute))
            return false;
        // Seconds may be absent, but a second colon needs two digits after it: "6:00" passes,
        // "6:00:" does not.
        if (position < text.size() && (!readChar(text, &position, QLatin1Char(':')) ||
                                       !readNumber(text, &position, 2, 2, &second)))
            return false;
        // Leftover text, as in "6:00:155", is refused too. A full example: "2024-03-05 6:00" gives
        // 45356 + 21600 / 86400 = 45356.25.
        if (position != text.size() || hour > 23 || minute > 59 || second > 59)
            return false;
    }
    *days = dayNumber(date) + (hour * 3600 + minute * 60 + second) / 86400.0;
    *withTime = timed;
    return true;
}
