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
    bool tls = false; // mqtts://
    QString user;     // from USER@HOST, percent-escapes decoded; empty: none given
    QString host;
    int port = 1883;
    QString prefix; // topic levels before the device, without a trailing slash
};

namespace OptionValues {

// Where the broker password comes from when no password file is given.
inline constexpr char mqttPasswordVariable[] = "DV215340_MQTT_PASSWORD";

// Each returns false with a one-line reason and leaves the result alone on bad input.

// A positive whole number.
bool parseCount(const QString &text, qint64 *count, QString *reason);
// A positive whole number followed by s, m, h or d: "90s", "30m", "12h", "2d".
bool parseDuration(const QString &text, qint64 *milliseconds, QString *reason);
// "above X" or "below X" with X a finite number, e.g. "above 5.1".
bool parseAlarm(const QString &text, Alarm *alarm, QString *reason);
// mqtt://[USER@]HOST[:PORT]/PREFIX, or mqtts:// for TLS (port 8883 by default); HOST may be a
// bracketed IPv6 address. A password in the address is refused without repeating it.
bool parseMqttUrl(const QString &text, MqttUrl *url, QString *reason);
// A broker user name: UTF-8 text without control characters, at most 65535 bytes.
bool validUserName(const QString &user);

} // namespace OptionValues
