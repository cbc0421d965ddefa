// SPDX-License-Identifier: GPL-3.0-or-later
// Parsers for the logger's option values: counts, durations, alarms and broker addresses.
#include "OptionValues.h"

#include "SiUnit.h"

#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <limits>

namespace {

// Turns option texts into numbers, durations, alarms, sizes and broker addresses. Each parse
// function reports a bad value by returning false with a one-line reason that can be shown to the
// user, and leaves the caller's result as it was. Counts, durations and sizes rest on one digit
// parser, which takes at most 18 ASCII digits, so the conversion cannot overflow, and refuses
// signs, spaces and zero. Durations and sizes then check the range again before they scale the
// number. Alarms and hysteresis leave the quantity itself to SiUnit.
bool parsePositive(const QString &digits, qint64 *number)
{
    if (digits.isEmpty() || digits.size() > 18)
        return false;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const qint64 value = digits.toLongLong();
    if (value <= 0)
        return false;
    *number = value;
    return true;
}

} // namespace

namespace OptionValues {

bool parseCount(const QString &text, qint64 *count, QString *reason)
{
    if (!parsePositive(text, count)) {
        *reason = QStringLiteral("bad count '%1': use a whole number above 0").arg(text);
        return false;
    }
    return true;
}

bool parseDuration(const QString &text, qint64 *milliseconds, QString *reason)
{
    // Runs parallel to the letters in units: 12h finds index 2 and gives 12 * 3600000 = 43200000
    // ms. An unknown letter gives -1, which the condition below tests before it uses the index.
    // Dividing the limit by the unit finds an overflow without causing one; for d the largest
    // number is 106751991167. A lone s leaves no digits and is refused.
    static const qint64 unitMs[] = {1000, 60 * 1000, 3600 * 1000, 24 * 3600 * 1000};
    static const QString units = QStringLiteral("smhd");
    const int unit = text.isEmpty() ? -1 : units.indexOf(text.back());
    qint64 number = 0;
    // 18 digits at most, so the product below cannot overflow for seconds; check the rest.
    if (unit < 0 || !parsePositive(text.left(text.size() - 1), &number) ||
        number > std::numeric_limits<qint64>::max() / unitMs[unit]) {
        *reason = QStringLiteral("bad duration '%1': use a whole number followed by s, m, h or "
                                 "d, e.g. 90s, 30m, 12h, 2d")
                      .arg(text);
        return false;
    }
    *milliseconds = number * unitMs[unit];
    return true;
}

// The direction may be written in either case and with spaces around it; the rest of the text has
// to be a quantity. The alarm is filled in only after both parts were understood.
bool parseAlarm(const QString &text, Alarm *alarm, QString *reason)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(above|below)\\s+(.+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    double threshold = 0.0;
    QString baseUnit;
    if (!match.hasMatch() || !SiUnit::parseQuantity(match.captured(2), &threshold, &baseUnit)) {
        *reason = QStringLiteral("bad alarm '%1': use 'above X' or 'below X' with a number X and "
                                 "an optional unit, e.g. 'above 5.1V', 'below 100mA'")
                      .arg(text);
        return false;
    }
    // The pattern lets through two words only, so what is not above is below.
    alarm->direction = match.captured(1).compare(QLatin1String("above"), Qt::CaseInsensitive) == 0
                           ? Alarm::Above
                           : Alarm::Below;
    alarm->threshold = threshold;
    alarm->baseUnit = baseUnit;
    // Runs of spaces are collapsed and the ends trimmed, so that '  above   5.1V' is kept as
    // 'above 5.1V'.
    alarm->text = text.simplified();
    return true;
}

bool parseHysteresis(const QString &text, Quantity *amount, QString *reason)
{
    // Parsed into a local first, so that a negative amount is refused without touching the
    // caller's value. Zero is allowed.
    Quantity parsed;
    if (!SiUnit::parseQuantity(text, &parsed.value, &parsed.baseUnit) || parsed.value < 0) {
        *reason = QStringLiteral("bad hysteresis '%1': use a number of 0 or more with an optional "
                                 "unit, e.g. 0.01V")
                      .arg(text);
        return false;
    }
    *amount = parsed;
    return true;
}

bool parseRotation(const QString &text, FileRotation *rotation, QString *reason)
{
    if (text == QLatin1String("daily")) {
        rotation->kind = FileRotation::Daily;
        rotation->bytes = 0;
        return true;
    }
    static const QString units = QStringLiteral("kMG");
    const int unit = text.isEmpty() ? -1 : units.indexOf(text.back());
    qint64 number = 0;
    // The letters are powers of 1024: k shifts by 10 bits, M by 20, G by 30, so 100M is 100 *
    // 1048576 = 104857600 bytes. Without a letter the shift is 0 and the number counts bytes.
    // Shifting the limit down by the same amount gives the largest number that still fits.
    const int shift = unit < 0 ? 0 : 10 * (unit + 1);
    if (!parsePositive(unit < 0 ? text : text.left(text.size() - 1), &number) ||
        number > (std::numeric_limits<qint64>::max() >> shift)) {
        *reason = QStringLiteral("bad rotation '%1': use daily or a size such as 100M (k, M, G)")
                      .arg(text);
        return false;
    }
    rotation->kind = FileRotation::Size;
    rotation->bytes = number << shift;
    return true;
}

bool parseMqttUrl(const QString &text, MqttUrl *url, QString *reason)
{
    // The user part ends at the last '@' before the path; a ':' in it starts a password.
    static const QRegularExpression userInfo(QStringLiteral("^[^/]*://([^/]*)@"));
    // Comes before the full pattern, which would refuse the colon as well but only with the
    // general message. The address is not repeated in this reason.
    if (userInfo.match(text).captured(1).contains(QLatin1Char(':'))) {
        *reason = QStringLiteral("a password in the broker address would show in the process "
                                 "list: give it in the environment variable %1 or with "
                                 "--mqtt-password-file FILE")
                      .arg(QLatin1String(mqttPasswordVariable));
        return false;
    }
    // Host: a name or IPv4 address, or an IPv6 address in brackets; no query or fragment.
    static const QRegularExpression pattern(
        QStringLiteral("^(mqtts?)://(?:([^/@:]+)@)?(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9._-]+)"
                       "(?::([0-9]{1,5}))?/(.+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    MqttUrl parsed;
    bool ok = match.hasMatch();
    if (ok) {
        parsed.tls = match.captured(1) == QLatin1String("mqtts");
        parsed.port = parsed.tls ? 8883 : 1883;
        // The pattern allows no '@', ':' or '/' in the user part, so a name with one of them is
        // written percent-encoded: a%40b becomes a@b.
        parsed.user = QUrl::fromPercentEncoding(match.captured(2).toUtf8());
        parsed.host = match.captured(3);
        if (parsed.host.startsWith(QLatin1Char('[')))
            parsed.host = parsed.host.mid(1, parsed.host.size() - 2);
        // Five digits can still be too many, such as 99999; the range check below refuses them,
        // and port 0 too.
        if (!match.captured(4).isEmpty())
            parsed.port = match.captured(4).toInt();
        parsed.prefix = match.captured(5);
        // Without this, adding /# or a further level to the prefix would leave an empty level in
        // the topic. A prefix made of slashes alone ends up empty and is refused below.
        while (parsed.prefix.endsWith(QLatin1Char('/')))
            parsed.prefix.chop(1);
        // Wildcards are for subscribers; a topic name never holds them, nor a NUL. A user name
        // is text on one line, within the protocol's limit.
        ok = parsed.port >= 1 && parsed.port <= 65535 && !parsed.prefix.isEmpty() &&
             !parsed.prefix.contains(QLatin1Char('+')) &&
             !parsed.prefix.contains(QLatin1Char('#')) && !parsed.prefix.contains(QChar(0)) &&
             parsed.prefix.toUtf8().size() < 60000 && validUserName(parsed.user);
    }
    if (!ok) {
        // An address with a user part is not repeated: it may hold a password in a form
        // not recognised above.
        *reason = QStringLiteral("bad broker address%1: use mqtt://HOST[:PORT]/PREFIX or "
                                 "mqtts://HOST[:PORT]/PREFIX, optionally with USER@ before HOST "
                                 "(a topic prefix without + or #)")
                      .arg(text.contains(QLatin1Char('@')) ? QString()
                                                           : QStringLiteral(" '%1'").arg(text));
        return false;
    }
    *url = parsed;
    return true;
}

bool validUserName(const QString &user)
{
    // The limit counts UTF-8 bytes, not characters, because MQTT gives a string's length in two
    // bytes. A replacement character is what percent-encoded bytes turn into when they are not
    // valid UTF-8, such as %FF. An empty name passes and means no login.
    if (user.toUtf8().size() > 65535 || user.contains(QChar::ReplacementCharacter))
        return false;
    for (QChar c : user) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace OptionValues
