// SPDX-License-Identifier: GPL-3.0-or-later
// A recording's readings as the table and the charts show them, twelve bytes a reading.
#include "PackedReadings.h"

namespace {

// The characters a meter's value text is made of; the code of each is its position.
constexpr char alphabet[] = "0123456789.-OL ";
constexpr int alphabetSize = sizeof(alphabet) - 1;
constexpr quint32 endCode = 15;
constexpr int packedLength = 8;
static_assert(alphabetSize == endCode, "four bits a character, one code ending the text");

int codeOf(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    for (int code = 10; code < alphabetSize; ++code) {
        if (u == ushort(alphabet[code]))
            return code;
    }
    return -1;
}

// False where the text is longer than eight characters or has one outside the alphabet.
bool pack(const QString &text, quint32 *packed)
{
    if (text.size() > packedLength)
        return false;
    quint32 bits = 0xFFFFFFFFu;
    for (int i = 0; i < text.size(); ++i) {
        const int code = codeOf(text.at(i));
        if (code < 0)
            return false;
        bits &= ~(quint32(endCode) << (4 * i));
        bits |= quint32(code) << (4 * i);
    }
    *packed = bits;
    return true;
}

void putDigits(QChar *out, int number, int width)
{
    for (int i = width - 1; i >= 0; --i, number /= 10)
        out[i] = QLatin1Char(char('0' + number % 10));
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

bool PackedReadings::Kind::operator==(const Kind &other) const
{
    return timeHigh == other.timeHigh && offsetSeconds == other.offsetSeconds &&
           timed == other.timed && function == other.function && range == other.range &&
           unit == other.unit;
}

uint qHash(const PackedReadings::Kind &kind, uint seed)
{
    return qHash(kind.function, seed) ^ qHash(kind.range, seed + 1) ^ qHash(kind.unit, seed + 2) ^
           qHash(kind.timeHigh, seed + 3) ^ qHash(kind.offsetSeconds, seed + 4);
}

void PackedReadings::append(const QDateTime &time, const QString &function, const QString &range,
                            const QString &valueText, const QString &unit)
{
    Kind kind;
    kind.function = function;
    kind.range = range;
    kind.unit = unit;
    quint32 timeLow = 0;
    if (time.isValid()) {
        // A local time keeps the offset it was shown in, so that it reads the same later
        // without asking the time zone again.
        const QDateTime fixed = m_offsets.fixed(time);
        const qint64 msecs = fixed.toMSecsSinceEpoch();
        kind.timed = true;
        kind.offsetSeconds = fixed.offsetFromUtc();
        kind.timeHigh = qint32(msecs >> 32);
        timeLow = quint32(msecs & 0xFFFFFFFF);
    }
    append(timeLow, kind, valueText);
}

void PackedReadings::append(qint64 msecsSinceEpoch, int utcOffsetSeconds, const QString &function,
                            const QString &range, const QString &valueText, const QString &unit)
{
    Kind kind;
    kind.function = function;
    kind.range = range;
    kind.unit = unit;
    kind.timed = true;
    kind.offsetSeconds = utcOffsetSeconds;
    kind.timeHigh = qint32(msecsSinceEpoch >> 32);
    append(quint32(msecsSinceEpoch & 0xFFFFFFFF), kind, valueText);
}

void PackedReadings::append(quint32 timeLow, const Kind &kind, const QString &valueText)
{
    Record record{timeLow, kindIndex(kind), 0};
    if (!pack(valueText, &record.text)) {
        record.text = textIndex(valueText);
        record.kind |= textIndexBit;
    }
    m_records.push_back(record);
}

void PackedReadings::append(PackedReadings &&other)
{
    if (m_records.empty()) {
        std::swap(*this, other);
        other.clear();
        return;
    }
    QVector<quint32> kinds;
    kinds.reserve(other.m_kinds.size());
    bool sameIndices = true;
    for (const Kind &kind : qAsConst(other.m_kinds)) {
        kinds.append(kindIndex(kind));
        sameIndices = sameIndices && kinds.last() == quint32(kinds.size() - 1);
    }
    for (int text = 0; text < other.m_texts.size(); ++text)
        sameIndices = sameIndices && textIndex(other.m_texts.at(text)) == quint32(text);
    // Parts of one recording nearly always name the same few kinds and texts in the same
    // order: their records then come over as they are.
    if (sameIndices) {
        m_records.insert(m_records.end(), other.m_records.cbegin(), other.m_records.cend());
        other.clear();
        return;
    }
    for (Record record : other.m_records) {
        const bool indexed = record.kind & textIndexBit;
        record.kind = kinds.at(int(record.kind & ~textIndexBit));
        if (indexed) {
            record.text = textIndex(other.m_texts.at(int(record.text)));
            record.kind |= textIndexBit;
        }
        m_records.push_back(record);
    }
    other.clear();
}

void PackedReadings::clear()
{
    // A deque keeps a block when cleared; swapping lets go of every one.
    std::deque<Record>().swap(m_records);
    m_kinds.clear();
    m_kindIndex.clear();
    m_texts.clear();
    m_textIndex.clear();
    m_lastKind = 0;
}

void PackedReadings::erase(int first, int count)
{
    m_records.erase(m_records.begin() + first, m_records.begin() + first + count);
}

qint64 PackedReadings::msecsAt(int index, const Kind &kind) const
{
    return qint64((quint64(quint32(kind.timeHigh)) << 32) | m_records[size_t(index)].timeLow);
}

QDateTime PackedReadings::dateTime(int index) const
{
    const Kind &kind = kindAt(index);
    if (!kind.timed)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(msecsAt(index, kind), Qt::OffsetFromUTC,
                                          kind.offsetSeconds);
}

bool PackedReadings::msecsSinceEpoch(int index, qint64 *msecs) const
{
    const Kind &kind = kindAt(index);
    if (!kind.timed)
        return false;
    *msecs = msecsAt(index, kind);
    return true;
}

QString PackedReadings::stampText(int index, bool milliseconds) const
{
    const Kind &kind = kindAt(index);
    if (!kind.timed)
        return QString();
    // An export asks for every row's time stamp, and QDateTime::toString parses its format
    // anew at each call; the fixed layout is written digit by digit from the day count.
    const qint64 msecs = msecsAt(index, kind);
    // Far beyond any calendar the text is QDateTime's, whose range ends before the sum would
    // overflow.
    const QString format = milliseconds ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                        : QStringLiteral("yyyy-MM-dd hh:mm:ss");
    if (qAbs(msecs) > (qint64(1) << 60))
        return dateTime(index).toString(format);
    const qint64 local = msecs + qint64(kind.offsetSeconds) * 1000;
    const qint64 days = floorDiv(local, 86400000);
    const qint64 secondOfDay = (local - days * 86400000) / 1000;
    // Days to the proleptic Gregorian calendar, as QDate counts them.
    const qint64 z = days + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 1 || year > 9999)
        return dateTime(index).toString(format);
    QString text(milliseconds ? 23 : 19, QLatin1Char('-'));
    QChar *out = text.data();
    putDigits(out, int(year), 4);
    putDigits(out + 5, month, 2);
    putDigits(out + 8, day, 2);
    out[10] = QLatin1Char(' ');
    putDigits(out + 11, int(secondOfDay / 3600), 2);
    out[13] = QLatin1Char(':');
    putDigits(out + 14, int(secondOfDay / 60 % 60), 2);
    out[16] = QLatin1Char(':');
    putDigits(out + 17, int(secondOfDay % 60), 2);
    if (milliseconds) {
        out[19] = QLatin1Char('.');
        putDigits(out + 20, int(local - days * 86400000) % 1000, 3);
    }
    return text;
}

QString PackedReadings::valueText(int index) const
{
    const Record &record = m_records[size_t(index)];
    if (record.kind & textIndexBit)
        return m_texts.at(int(record.text));
    char text[packedLength];
    int length = 0;
    for (; length < packedLength; ++length) {
        const quint32 code = (record.text >> (4 * length)) & 0xF;
        if (code == endCode)
            break;
        text[length] = alphabet[code];
    }
    return QString::fromLatin1(text, length);
}

quint32 PackedReadings::kindIndex(const Kind &kind)
{
    if (m_lastKind < quint32(m_kinds.size()) && m_kinds.at(int(m_lastKind)) == kind)
        return m_lastKind;
    auto found = m_kindIndex.constFind(kind);
    if (found == m_kindIndex.cend()) {
        found = m_kindIndex.insert(kind, quint32(m_kinds.size()));
        m_kinds.append(kind);
    }
    m_lastKind = found.value();
    return m_lastKind;
}

quint32 PackedReadings::textIndex(const QString &text)
{
    auto found = m_textIndex.constFind(text);
    if (found == m_textIndex.cend()) {
        found = m_textIndex.insert(text, quint32(m_texts.size()));
        m_texts.append(text);
    }
    return found.value();
}
