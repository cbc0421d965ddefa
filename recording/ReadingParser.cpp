// SPDX-License-Identifier: GPL-3.0-or-later
// Readings read back from the fields of a CSV record, a JSON object or a readings row, by name.
#include "ReadingParser.h"

#include "ReadingFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// In the order of ReadingFormat::fieldNames, because fieldOf() returns a position in that array
// and it is used as a Field. The five flags must also stay next to each other, since read()
// reaches them as Hold + i.
enum Field {
    Time,
    Function,
    Range,
    Value,
    BaseUnit,
    Text,
    Unit,
    Hold,
    Relative,
    ManualRange,
    LowBattery,
    Overload,
    Coupling,
    Bottom,
    BottomAlt,
};

// Reads exactly count characters without checking that they exist, so the caller must know the
// length. The number is set only when all of them are digits; a sign or a space fails.
bool digits(const char *text, int count, int *number)
{
    int result = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        result = result * 10 + (text[i] - '0');
    }
    *number = result;
    return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
qint64 daysFromCivil(qint64 year, int month, int day)
{
    // January and February count to the year before, so that the leap day ends the year.
    // 1970-01-01 becomes year 1969, era 4, year of era 369, day of year 306 and day of era 135080,
    // which gives day 0.
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// A flag that is absent or empty counts as off. Both spellings of appendFlag() are taken, 0 and 1
// from CSV and true and false from JSON; other text returns false and leaves the flag as it was.
bool readFlag(const ReadingParser::Fields &fields, int field, bool *flag)
{
    if (!fields.present[size_t(field)] || fields.size[size_t(field)] == 0) {
        *flag = false;
        return true;
    }
    const char *text = fields.data[size_t(field)];
    const int size = fields.size[size_t(field)];
    if (size == 1 && (text[0] == '0' || text[0] == '1')) {
        *flag = text[0] == '1';
        return true;
    }
    if ((size == 4 && std::memcmp(text, "true", 4) == 0) ||
        (size == 5 && std::memcmp(text, "false", 5) == 0)) {
        *flag = size == 4;
        return true;
    }
    return false;
}

} // namespace

int ReadingParser::fieldOf(const QByteArray &name)
{
    for (int field = 0; field < fieldCount; ++field) {
        if (name == ReadingFormat::fieldNames[field])
            return field;
    }
    return -1;
}

// Converts local time and offset to milliseconds since the epoch. Both results are written at the
// very end, so a text that is refused leaves them untouched. A space is taken in place of the T.
bool ReadingParser::parseIsoTime(const char *text, int size, qint64 *msecsSinceEpoch,
                                 int *utcOffsetSeconds)
{
    // YYYY-MM-DDTHH:MM:SS, then an optional fraction, then Z or +HH:MM / -HH:MM.
    if (size < 20)
        return false;
    // The shortest form is 19 characters and a Z, so the fixed positions up to text[19] are known
    // to exist.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(text, 4, &year) || text[4] != '-' || !digits(text + 5, 2, &month) ||
        text[7] != '-' || !digits(text + 8, 2, &day) || (text[10] != 'T' && text[10] != ' ') ||
        !digits(text + 11, 2, &hour) || text[13] != ':' || !digits(text + 14, 2, &minute) ||
        text[16] != ':' || !digits(text + 17, 2, &second))
        return false;
    static const int monthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    int pos = 19;
    int millis = 0;
    if (text[pos] == '.') {
        ++pos;
        // The first digit counts hundreds: ".5" is 500 ms. After three digits the scale is 0, so
        // further digits are read over without rounding: ".1239" is 123 ms.
        int scale = 100;
        const int start = pos;
        while (pos < size && text[pos] >= '0' && text[pos] <= '9') {
            millis += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start)
            return false;
    }
    int offset = 0;
    // The length is compared before the character is read, as the fraction may have run to the end
    // of the text. Requiring an exact fit also refuses anything after the zone and a time without
    // one.
    if (pos + 1 == size && text[pos] == 'Z') {
        offset = 0;
    } else if (pos + 6 == size && (text[pos] == '+' || text[pos] == '-') && text[pos + 3] == ':') {
        int offsetHours = 0, offsetMinutes = 0;
        if (!digits(text + pos + 1, 2, &offsetHours) ||
            !digits(text + pos + 4, 2, &offsetMinutes) || offsetHours > 18 || offsetMinutes > 59)
            return false;
        // The sign covers hours and minutes together: -03:30 is -12600 seconds.
        offset = (offsetHours * 3600 + offsetMinutes * 60) * (text[pos] == '-' ? -1 : 1);
    } else {
        return false;
    }
    const qint64 days = daysFromCivil(year, month, day);
    // The offset is taken away to get UTC: 22:05:01 at +01:00 is 21:05:01 UTC.
    const qint64 local = ((days * 24 + hour) * 60 + minute) * 60 + second;
    *msecsSinceEpoch = (local - offset) * 1000 + millis;
    *utcOffsetSeconds = offset;
    return true;
}

bool ReadingParser::validUtf8(const char *data, int size)
{
    const auto *byte = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *end = byte + size;
    while (byte < end) {
        const unsigned char lead = *byte;
        if (lead < 0x80) {
            ++byte;
            continue;
        }
        int length;
        char32_t code;
        // The smallest code point that needs this many bytes. C0 80 decodes to 0, below 0x80, and
        // is refused as overlong.
        char32_t least;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            least = 0x10000;
        } else {
            // A continuation byte cannot start a character, and no lead byte announces more than
            // four bytes.
            return false;
        }
        // A character cut off by the end of the data is refused before its missing bytes are read.
        if (end - byte < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((byte[i] & 0xC0) != 0x80)
                return false;
            // Each further byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC, the
            // euro sign.
            code = (code << 6) | (byte[i] & 0x3F);
        }
        // Overlong forms, surrogates and code points past the last are no text.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        byte += length;
    }
    return true;
}

// Keeps the last bytes and text of every field. Bytes equal to the last give the same QString
// again, which shares its storage and saves the decoding, as function and unit seldom change
// between rows. This state is changed by reading, so one parser must not be used by two threads at
// once.
QString ReadingParser::text(int field, const char *data, int size)
{
    QByteArray &last = m_lastBytes[size_t(field)];
    if (last.size() == size && std::memcmp(last.constData(), data, size_t(size)) == 0)
        return m_lastText[size_t(field)];
    // A value text differs from row to row: the last one's room is used again once the
    // reading that shared it is gone.
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = uchar(data[i]) < 0x80;
    if (!ascii && !validUtf8(data, size)) {
        // The return value cannot tell a bad text from an empty one, so a flag is left for read().
        // The field's kept bytes and text stay a matching pair, as neither has been changed yet.
        m_badText = true;
        return QString();
    }
    last.resize(size);
    std::memcpy(last.data(), data, size_t(size));
    QString &text = m_lastText[size_t(field)];
    if (ascii) {
        // If an earlier reading still shares this text, resize() or data() detaches it first, so
        // that reading keeps its own text.
        text.resize(size);
        QChar *out = text.data();
        for (int i = 0; i < size; ++i)
            out[i] = QLatin1Char(data[i]);
    } else {
        text = QString::fromUtf8(data, size);
    }
    return text;
}

// Fills a reading from named fields. Time, function and text must be present; the others have
// defaults. On false the reading may be partly filled and should be dropped. The mode and counts
// are not set here.
bool ReadingParser::read(const Fields &fields, Reading *reading)
{
    for (int required : {Time, Function, Text}) {
        if (!fields.present[size_t(required)])
            return false;
    }
    if (!parseIsoTime(fields.data[Time], fields.size[Time], &reading->msecsSinceEpoch,
                      &reading->utcOffsetSeconds))
        return false;
    // In the order of the Field enum from Hold to Overload, as the loop pairs them by position.
    bool *flags[] = {&reading->hold, &reading->relative, &reading->manualRange,
                     &reading->lowBattery, &reading->overload};
    for (int i = 0; i < 5; ++i) {
        if (!readFlag(fields, Hold + i, flags[i]))
            return false;
    }
    const QString empty;
    // Cleared for each record, or one bad text would fail all the records after it.
    m_badText = false;
    auto textOf = [&](int field) {
        return fields.present[size_t(field)]
                   ? text(field, fields.data[size_t(field)], fields.size[size_t(field)])
                   : empty;
    };
    reading->function = textOf(Function);
    reading->range = textOf(Range);
    reading->valueText = textOf(Text);
    reading->unit = textOf(Unit);
    // A base unit that is present but empty is kept as it is; one that is absent is worked out
    // from the unit, which therefore has to be read before.
    reading->baseUnit =
        fields.present[BaseUnit] ? textOf(BaseUnit) : Reading::baseUnitOf(reading->unit);
    reading->coupling = textOf(Coupling);
    reading->bottomFlag = textOf(Bottom);
    reading->bottomFlagAlt = textOf(BottomAlt);
    // A text that is not UTF-8 would show as replacement characters, which no meter showed.
    if (m_badText)
        return false;

    if (fields.valueIsNumber) {
        reading->value = fields.valueNumber;
    } else if (fields.present[Value] && fields.size[Value] > 0) {
        const char *begin = fields.data[Value];
        const char *end = begin + fields.size[Value];
        const std::from_chars_result parsed = std::from_chars(begin, end, reading->value);
        // The number must fill the field: "1.5" passes, "1.5V" stops at the V and fails the
        // record.
        if (parsed.ec != std::errc() || parsed.ptr != end)
            return false;
    } else {
        // Files keep no number past the range's end: the meter showed only a sign.
        const double infinity = std::numeric_limits<double>::infinity();
        // Relies on the flag and the value text read above: with overload set, "-OL" gives minus
        // infinity and "OL" plus infinity. Without overload a missing number becomes NaN.
        if (reading->overload)
            reading->value =
                reading->valueText.trimmed().startsWith(QLatin1Char('-')) ? -infinity : infinity;
        else
            reading->value = std::numeric_limits<double>::quiet_NaN();
    }
    return true;
}

// Turns the members into the same named fields a CSV record has, so that read() applies one set of
// rules to both.
bool ReadingParser::readJson(const QJsonObject &object, Reading *reading)
{
    Fields values;
    // The texts are kept until the reading is built.
    std::vector<QByteArray> texts;
    texts.reserve(size_t(object.size()));
    for (auto member = object.begin(); member != object.end(); ++member) {
        const int field = fieldOf(member.key().toUtf8());
        // Members that are not reading fields are passed over, such as the run_id and device that
        // runMembers() adds.
        if (field < 0)
            continue;
        const QJsonValue value = member.value();
        // Strings and booleans both become bytes, a boolean as the "1" or "0" that readFlag()
        // takes. A null is left out and so counts as absent, which fails the record if the field
        // is a required one.
        if (value.isString())
            texts.push_back(value.toString().toUtf8());
        else if (value.isBool())
            texts.push_back(value.toBool() ? "1" : "0");
        else if (value.isNull())
            continue; // a value the meter did not show as a number
        else if (value.isDouble() && field == fieldOf("value")) {
            // The value is already a double, so it skips the way through text.
            values.valueIsNumber = true;
            values.valueNumber = value.toDouble();
            continue;
        } else {
            // A number in another field, an array or an object fails the record: "hold":true is
            // taken, "hold":1 is not.
            return false;
        }
        values.set(field, texts.back().constData(), texts.back().size());
    }
    return read(values, reading);
}

// Scans the raw bytes, because a parsed QJsonObject holds one value per name and no longer shows a
// repeat. It follows brackets and strings but does not check the syntax, so true does not mean the
// text is valid JSON.
bool ReadingParser::membersNamedOnce(const QByteArray &json)
{
    // One per open object or array, so the same name may occur again in a nested object or in the
    // next object of an array.
    struct Level
    {
        bool object = false;
        QSet<QByteArray> names;
    };
    std::vector<Level> levels;
    bool nameNext = false; // a string here is a member's name
    for (int i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '{' || c == '[') {
            levels.push_back({c == '{', {}});
            nameNext = c == '{';
        } else if (c == '}' || c == ']') {
            if (!levels.empty())
                levels.pop_back();
            nameNext = false;
        } else if (c == ',') {
            // A comma is followed by a name in an object but by a value in an array.
            nameNext = !levels.empty() && levels.back().object;
        } else if (c == '"') {
            const int start = i;
            // Tells an escaped quote from the closing one. A backslash that is itself escaped does
            // not escape what follows, so in "a\\" the last quote ends the string. The loop stops
            // on that quote, and brackets and commas inside the string are not seen by the code
            // above.
            bool escaped = false;
            for (++i; i < json.size() && !(json.at(i) == '"' && !escaped); ++i)
                escaped = !escaped && json.at(i) == '\\';
            if (!nameNext || levels.empty())
                continue;
            // The next string is this member's value; a comma or an opening brace makes a name
            // expected again.
            nameNext = false;
            QByteArray name = json.mid(start + 1, i - start - 1);
            // Written with escapes, a name is compared as it reads.
            if (name.contains('\\'))
                name =
                    QJsonDocument::fromJson("[\"" + name + "\"]").array().at(0).toString().toUtf8();
            if (levels.back().names.contains(name))
                return false;
            levels.back().names.insert(name);
        }
    }
    return true;
}
