// SPDX-License-Identifier: GPL-3.0-or-later
// The logger's broker messages as a window reads them back: readings, the meter's card and
// the answers to commands.
#pragma once

#include "Reading.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace LabMessage {

// Topic levels below PREFIX/<device>.
inline constexpr char readingLevel[] = "reading";
inline constexpr char statusLevel[] = "status";
inline constexpr char infoLevel[] = "info";
inline constexpr char commandLevel[] = "command";
inline constexpr char commandResultLevel[] = "command/result";

// Members added after a reading's own ones, so that a window can rebuild the record the
// plug-in made (mode, raw count); readers that know only the reading's fields skip them.
void appendDisplayMembers(QByteArray *out, const Reading &reading);

// A reading message as received.
struct Incoming
{
    Reading reading;
    QByteArray runId; // empty when the message names no run
    qint64 seq = 0;   // 0 when it has no sequence number
    bool hasMode = false;
    quint64 modeCode = 0;
    quint32 rangeCount = 0;
    QString modeName;
    qint64 counts = 0;
};
// False for a payload that is not a reading; the display members are optional (a logger of
// an older version sends none).
bool parseReading(const QByteArray &payload, Incoming *incoming);

// The retained card of a logged meter, published beside its status.
struct Info
{
    QString description; // as the logger lists the device: "Virtual meter (simulation)"
    QString model;
    bool simulated = false;
    bool acceptsCommands = false; // started with --accept-commands
};
QByteArray infoPayload(const Info &info);
bool parseInfo(const QByteArray &payload, Info *info);

// What the logger did with a command: {"command":"hold","result":"sent"}.
QByteArray commandResult(const QString &command, const QString &result);

} // namespace LabMessage
