// SPDX-License-Identifier: GPL-3.0-or-later
// Parsers for the logger's option values: counts, durations, alarms and broker addresses.
#pragma once

#include <QString>
#include <QtGlobal>

struct Alarm
{
    enum Direction { Above, Below };
    Direction direction = Above;
    double threshold = 0.0;
    QString text; // as the user wrote it, trimmed
};

struct MqttUrl
{
    QString host;
    int port = 1883;
    QString prefix; // topic levels before the device, without a trailing slash
};

namespace OptionValues {

// Each returns false with a one-line reason and leaves the result alone on bad input.

// A positive whole number.
bool parseCount(const QString &text, qint64 *count, QString *reason);
// A positive whole number followed by s, m, h or d: "90s", "30m", "12h", "2d".
bool parseDuration(const QString &text, qint64 *milliseconds, QString *reason);
// "above X" or "below X" with X a finite number, e.g. "above 5.1".
bool parseAlarm(const QString &text, Alarm *alarm, QString *reason);
// mqtt://HOST[:PORT]/PREFIX; HOST may be a bracketed IPv6 address.
bool parseMqttUrl(const QString &text, MqttUrl *url, QString *reason);

} // namespace OptionValues
