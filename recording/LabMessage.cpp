// SPDX-License-Identifier: GPL-3.0-or-later
// The logger's broker messages as a window reads them back: readings, the meter's card and
// the answers to commands.
#include "LabMessage.h"

#include "DmmMode.h"
#include "ReadingFormat.h"
#include "ReadingParser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace {

// A whole number that a double holds exactly; JSON has no other.
bool wholeNumber(const QJsonValue &value, qint64 low, qint64 high, qint64 *number)
{
    if (!value.isDouble())
        return false;
    // Below 2^53 a double tells every whole number from its neighbours. The finite and range tests
    // must precede the cast to qint64, which is undefined for NaN or a value that does not fit. A
    // value of 2.5 fails the floor test, and on any failure the caller's number stays untouched.
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < double(low) || d > double(high))
        return false;
    *number = qint64(d);
    return true;
}

// From here on whole numbers start to share doubles: 2^53 + 1 rounds to 2^53.
constexpr qint64 maxExactInteger = qint64(1) << 53;

} // namespace

namespace LabMessage {

void appendDisplayMembers(QByteArray *out, const Reading &reading)
{
    // Without a mode even the raw count is left out, so parseReading ends with hasMode false for
    // such a message.
    if (!reading.mode)
        return;
    ReadingFormat::appendJsonMember(out, "mode", qint64(reading.mode->code()));
    ReadingFormat::appendJsonMember(out, "mode_name", reading.mode->name());
    ReadingFormat::appendJsonMember(out, "range_count", qint64(reading.mode->rangeCount()));
    ReadingFormat::appendJsonMember(out, "counts", reading.counts);
}

bool parseReading(const QByteArray &payload, Incoming *incoming)
{
    // The same rule as every reader of outside JSON: a member named twice is no message.
    if (!ReadingParser::membersNamedOnce(payload))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(payload);
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    ReadingParser parser;
    if (!parser.readJson(object, &incoming->reading))
        return false;
    const QJsonValue run = object.value(QLatin1String("run_id"));
    // A run_id of another type, such as a number, counts as absent; the reading itself is still
    // accepted.
    incoming->runId = run.isString() ? run.toString().toUtf8() : QByteArray();
    qint64 seq = 0;
    // A missing, fractional, zero or negative seq becomes 0 and does not reject the message
    // either.
    incoming->seq =
        wholeNumber(object.value(QLatin1String("seq")), 1, maxExactInteger, &seq) ? seq : 0;
    // The mode travels whole or not at all.
    qint64 code = 0;
    qint64 ranges = 0;
    qint64 counts = 0;
    const QJsonValue name = object.value(QLatin1String("mode_name"));
    // The bounds make the casts below lossless: mode is never negative and range_count fits 32
    // bits, while counts may carry a sign. A message with mode, range_count and counts but no
    // mode_name gives false.
    incoming->hasMode =
        wholeNumber(object.value(QLatin1String("mode")), 0, maxExactInteger, &code) &&
        wholeNumber(object.value(QLatin1String("range_count")), 0, 0xFFFFFFFF, &ranges) &&
        wholeNumber(object.value(QLatin1String("counts")), -maxExactInteger, maxExactInteger,
                    &counts) &&
        name.isString();
    // When hasMode is false these four fields keep what the caller's struct held before, so test
    // hasMode before reading them.
    if (incoming->hasMode) {
        incoming->modeCode = quint64(code);
        incoming->rangeCount = quint32(ranges);
        incoming->modeName = name.toString();
        incoming->counts = counts;
    }
    return true;
}

// The member names here must stay the same as those parseInfo looks up.
QByteArray infoPayload(const Info &info)
{
    QJsonObject object;
    object.insert(QLatin1String("device"), info.description);
    object.insert(QLatin1String("model"), info.model);
    object.insert(QLatin1String("simulated"), info.simulated);
    object.insert(QLatin1String("accepts_commands"), info.acceptsCommands);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool parseInfo(const QByteArray &payload, Info *info)
{
    if (!ReadingParser::membersNamedOnce(payload))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(payload);
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    const QJsonValue description = object.value(QLatin1String("device"));
    // The description is the one required member. All rejections come before the first write, so
    // info is unchanged when the result is false.
    if (!description.isString() || description.toString().isEmpty())
        return false;
    info->description = description.toString();
    info->model = object.value(QLatin1String("model")).toString();
    info->simulated = object.value(QLatin1String("simulated")).toBool();
    // toBool gives false for a missing or non-boolean member, so the text "true" does not count as
    // accepting commands.
    info->acceptsCommands = object.value(QLatin1String("accepts_commands")).toBool();
    return true;
}

// Building the object through QJsonObject escapes quotes and control characters in the command
// text, so the answer stays valid JSON whatever was sent.
QByteArray commandResult(const QString &command, const QString &result)
{
    QJsonObject object;
    object.insert(QLatin1String("command"), command);
    object.insert(QLatin1String("result"), result);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace LabMessage
