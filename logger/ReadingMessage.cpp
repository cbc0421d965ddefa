// SPDX-License-Identifier: GPL-3.0-or-later
// A reading as the logger publishes it to a broker, read back: the reading, its run and number.
#include "ReadingMessage.h"

#include "MeterPlugins.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QUuid>
#include <vector>

namespace {

// Qt's JSON reader keeps the last of two members of one name and leaks what the first held
// when that was an object or array; a publisher could make a long collection grow by it.
// Such a message is no reading of a logger's, whose members are named once.
bool membersNamedOnce(const QByteArray &json)
{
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
            nameNext = !levels.empty() && levels.back().object;
        } else if (c == '"') {
            const int start = i;
            bool escaped = false;
            for (++i; i < json.size() && !(json.at(i) == '"' && !escaped); ++i)
                escaped = !escaped && json.at(i) == '\\';
            if (!nameNext || levels.empty())
                continue;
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

} // namespace

bool ReadingMessage::parse(const QByteArray &payload)
{
    if (!membersNamedOnce(payload))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(payload);
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    const QJsonValue seqValue = object.value(QLatin1String("seq"));
    const double number = seqValue.toDouble(0.0);
    // A whole number that a double holds exactly.
    if (!seqValue.isDouble() || !(number >= 1.0 && number <= 9007199254740992.0) ||
        number != double(qint64(number)))
        return false;
    const QString runId = object.value(QLatin1String("run_id")).toString();
    const QString device = object.value(QLatin1String("device")).toString();
    // The run id keys the stored readings: only the form the logger makes is taken.
    if (QUuid::fromString(runId).isNull() || runId.size() != 36 || device.isEmpty())
        return false;
    Reading parsed;
    if (!m_parser.readJson(object, &parsed))
        return false;
    reading = std::move(parsed);
    seq = qint64(number);
    run = RunInfo();
    run.id = runId.toLatin1().toLower();
    run.device = device;
    // Publishers that name these say so; for others they are what such a logger would write.
    run.program = object.value(QLatin1String("program")).toString(QStringLiteral("dv215340-log"));
    run.version = object.value(QLatin1String("version")).toString();
    run.model = object.value(QLatin1String("model")).toString(MeterPlugins::meterModel());
    // The virtual meter names itself as a simulation.
    run.simulated = object.value(QLatin1String("simulated"))
                        .toBool(device.contains(QLatin1String("(simulation)")));
    qint64 startedMs = 0;
    int startedOffset = 0;
    const QByteArray started = object.value(QLatin1String("started")).toString().toUtf8();
    if (!started.isEmpty() && ReadingParser::parseIsoTime(started.constData(), started.size(),
                                                          &startedMs, &startedOffset)) {
        run.startedMsecsSinceEpoch = startedMs;
        run.startedUtcOffsetSeconds = startedOffset;
    } else {
        // Not told: the run is known from its first reading on.
        run.startedMsecsSinceEpoch = reading.msecsSinceEpoch;
        run.startedUtcOffsetSeconds = reading.utcOffsetSeconds;
    }
    return true;
}
