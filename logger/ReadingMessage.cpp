// SPDX-License-Identifier: GPL-3.0-or-later
// A reading as the logger publishes it to a broker, read back: the reading, its run and number.
#include "ReadingMessage.h"

#include "MeterPlugins.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

bool ReadingMessage::parse(const QByteArray &payload)
{
    if (!ReadingParser::membersNamedOnce(payload))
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
