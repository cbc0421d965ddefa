// SPDX-License-Identifier: GPL-3.0-or-later
// Text forms of a reading: ISO 8601 time, RFC 4180 CSV lines and JSON objects.
#include "ReadingFormat.h"

#include "Reading.h"
#include "RunInfo.h"

#include <QString>
#include <charconv>
#include <cmath>

namespace {

// Collects the digits lowest first and then writes them out backwards. The width pads with zeros
// but does not cut: 7 at width 2 gives "07", 12345 at width 4 gives "12345". The number must not
// be negative, since its remainders would fall below '0', and the width must stay within the
// buffer's 24 characters.
void appendDigits(QByteArray *out, qint64 number, int width)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + number % 10);
        number /= 10;
    } while (number > 0 || n < width);
    while (n > 0)
        out->append(digits[--n]);
}

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days).
void civilFromDays(qint64 days, qint64 *year, int *month, int *day)
{
    // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last and shifts
    // no other month. Day 0 becomes 719468: era 4, day of era 135080, year of era 369, day of year
    // 306, month index 10, which is 1 January 1970.
    days += 719468;
    // Division truncates towards zero, so a negative day count is lowered first to land in the era
    // before. An era is 400 years, always 146097 days.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    // The corrections take out the leap days passed so far, so that the last day of a leap year is
    // not counted into the next year.
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Counts months from March as 0; five months from March on have 153 days. Indexes 10 and 11
    // are January and February, which belong to the next calendar year, hence the 1 added to the
    // year below.
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    *day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    *month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}

// Rounds down where plain division rounds towards zero. One millisecond before 1970 gives day -1,
// not day 0, and so leaves a time of day that is not negative.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Quotes a field when a comma, quote or line break would otherwise split it, and doubles the
// quotes inside: a"b becomes "a""b". Looking at single bytes is enough, as the bytes of a
// multi-byte UTF-8 character are all 0x80 or above.
void appendCsvField(QByteArray *out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    bool quote = false;
    for (char c : utf8) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out->append(utf8);
        return;
    }
    out->append('"');
    for (char c : utf8) {
        if (c == '"')
            out->append('"');
        out->append(c);
    }
    out->append('"');
}

// Writes the text with its quotes. Non-ASCII characters go out as their UTF-8 bytes; quotes,
// backslashes and control characters are escaped, as JSON requires.
void appendJsonString(QByteArray *out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out->append('"');
    for (char c : text.toUtf8()) {
        // Where char is signed, a UTF-8 byte from 0x80 up is negative and would pass for a control
        // character in the comparison below.
        const auto byte = quint8(c);
        if (c == '"' || c == '\\') {
            out->append('\\');
            out->append(c);
        } else if (byte < 0x20) {
            switch (c) {
            case '\n':
                out->append("\\n", 2);
                break;
            case '\r':
                out->append("\\r", 2);
                break;
            case '\t':
                out->append("\\t", 2);
                break;
            default:
                out->append("\\u00", 4);
                out->append(hex[byte >> 4]);
                out->append(hex[byte & 0xF]);
            }
        } else {
            out->append(c);
        }
    }
    out->append('"');
}

void appendFlag(QByteArray *out, bool on, bool json)
{
    if (json)
        out->append(on ? "true" : "false");
    else
        out->append(on ? '1' : '0');
}

} // namespace

namespace ReadingFormat {

// The position is the field's number: appendCsv() writes in this order, appendJson() passes these
// indexes to key(), and the parser's Field enum repeats them. A change here has to be made in all
// of them.
const char *const fieldNames[15] = {
    "time",        "function", "range",    "value",    "base_unit",
    "text",        "unit",     "hold",     "relative", "manual_range",
    "low_battery", "overload", "coupling", "bottom",   "bottom_alt",
};

void appendIsoTime(QByteArray *out, qint64 msecsSinceEpoch, int utcOffsetSeconds)
{
    // Shifting by the offset first lets the date and time be split as if they were UTC. With
    // offset 0, -1 ms is day -1 with 86399999 ms left, written 1969-12-31T23:59:59.999+00:00.
    const qint64 local = msecsSinceEpoch + qint64(utcOffsetSeconds) * 1000;
    const qint64 days = floorDiv(local, 86400000);
    qint64 msOfDay = local - days * 86400000;
    qint64 year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days, &year, &month, &day);
    // The sign is written apart because appendDigits() takes no negative number.
    if (year < 0) {
        out->append('-');
        year = -year;
    }
    appendDigits(out, year, 4);
    out->append('-');
    appendDigits(out, month, 2);
    out->append('-');
    appendDigits(out, day, 2);
    out->append('T');
    appendDigits(out, msOfDay / 3600000, 2);
    msOfDay %= 3600000;
    out->append(':');
    appendDigits(out, msOfDay / 60000, 2);
    msOfDay %= 60000;
    out->append(':');
    appendDigits(out, msOfDay / 1000, 2);
    out->append('.');
    appendDigits(out, msOfDay % 1000, 3);
    out->append(utcOffsetSeconds < 0 ? '-' : '+');
    // The sign was taken from the whole offset, so it survives when the hours are 0: -1800 seconds
    // is written "-00:30".
    const int offsetMinutes = qAbs(utcOffsetSeconds) / 60;
    appendDigits(out, offsetMinutes / 60, 2);
    out->append(':');
    appendDigits(out, offsetMinutes % 60, 2);
}

void appendNumber(QByteArray *out, double value)
{
    if (!std::isfinite(value))
        return;
    char text[32];
    // to_chars ignores the locale, so the decimal separator is a point everywhere, and it writes
    // no terminating zero, so the length comes from the returned end.
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    out->append(text, int(result.ptr - text));
}

QByteArray csvHeader()
{
    QByteArray header;
    for (const char *name : fieldNames) {
        if (!header.isEmpty())
            header.append(',');
        header.append(name);
    }
    header.append("\r\n", 2);
    return header;
}

// Writes the columns in the order of fieldNames, which csvHeader() puts above them. A field
// without content still gets its comma, so the later columns keep their places.
void appendCsv(QByteArray *out, const Reading &reading)
{
    appendIsoTime(out, reading.msecsSinceEpoch, reading.utcOffsetSeconds);
    out->append(',');
    appendCsvField(out, reading.function);
    out->append(',');
    appendCsvField(out, reading.range);
    out->append(',');
    appendNumber(out, reading.value);
    out->append(',');
    appendCsvField(out, reading.baseUnit);
    out->append(',');
    appendCsvField(out, reading.valueText);
    out->append(',');
    appendCsvField(out, reading.unit);
    for (bool flag : {reading.hold, reading.relative, reading.manualRange, reading.lowBattery,
                      reading.overload}) {
        out->append(',');
        appendFlag(out, flag, false);
    }
    out->append(',');
    appendCsvField(out, reading.coupling);
    out->append(',');
    appendCsvField(out, reading.bottomFlag);
    out->append(',');
    appendCsvField(out, reading.bottomFlagAlt);
    out->append("\r\n", 2);
}

void appendJson(QByteArray *out, const Reading &reading, const QByteArray &extraMembers)
{
    // Field 0 opens the object and the others put a comma before themselves, so key(0) has to come
    // first.
    auto key = [out](int field) {
        out->append(field == 0 ? "{\"" : ",\"");
        out->append(fieldNames[field]);
        out->append("\":", 2);
    };
    key(0);
    out->append('"');
    appendIsoTime(out, reading.msecsSinceEpoch, reading.utcOffsetSeconds);
    out->append('"');
    key(1);
    appendJsonString(out, reading.function);
    key(2);
    appendJsonString(out, reading.range);
    key(3);
    // appendNumber() writes nothing for infinity or NaN, which would leave the member without a
    // value, and JSON has no number for them.
    if (std::isfinite(reading.value))
        appendNumber(out, reading.value);
    else
        out->append("null");
    key(4);
    appendJsonString(out, reading.baseUnit);
    key(5);
    appendJsonString(out, reading.valueText);
    key(6);
    appendJsonString(out, reading.unit);
    // The five flags take the names 7 to 11, so their order in the list must be that of
    // fieldNames; the texts go on at 12.
    int field = 7;
    for (bool flag : {reading.hold, reading.relative, reading.manualRange, reading.lowBattery,
                      reading.overload}) {
        key(field++);
        appendFlag(out, flag, true);
    }
    key(12);
    appendJsonString(out, reading.coupling);
    key(13);
    appendJsonString(out, reading.bottomFlag);
    key(14);
    appendJsonString(out, reading.bottomFlagAlt);
    out->append(extraMembers);
    out->append('}');
}

// The leading comma lets members be strung together and placed after the last field of an object.
// The name is written without escaping, so it must hold no quote, backslash or control character;
// the text is escaped.
void appendJsonMember(QByteArray *out, const char *name, const QString &text)
{
    out->append(",\"", 2);
    out->append(name);
    out->append("\":", 2);
    appendJsonString(out, text);
}

void appendJsonMember(QByteArray *out, const char *name, qint64 number)
{
    out->append(",\"", 2);
    out->append(name);
    out->append("\":", 2);
    out->append(QByteArray::number(number));
}

QByteArray runMembers(const RunInfo &run)
{
    QByteArray members;
    appendJsonMember(&members, "run_id", QString::fromLatin1(run.id));
    appendJsonMember(&members, "device", run.device);
    return members;
}

} // namespace ReadingFormat
