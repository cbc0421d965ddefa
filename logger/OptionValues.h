// SPDX-License-Identifier: GPL-3.0-or-later
// Parsers for the logger's option values: counts, durations, alarms and broker addresses.
#pragma once

#include "LimitRule.h"
#include "TextFileSink.h"

#include <QString>
#include <QtGlobal>

struct Alarm
{
    using Direction = LimitRule::Direction;
    static constexpr Direction Above = LimitRule::Above;
    static constexpr Direction Below = LimitRule::Below;
    Direction direction = Above;
    double threshold = 0.0;  // in baseUnit
    QString baseUnit;        // empty: the alarm applies to readings of every unit
    double hysteresis = 0.0; // how far back across the threshold the value must come to re-arm
    QString text;            // as the user wrote it, trimmed
};

// An amount in a base unit, e.g. an alarm's hysteresis "0.01V".
struct Quantity
{
    double value = 0.0;
    QString baseUnit; // empty when none was named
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
// "above X" or "below X" with X a finite number and an optional unit with an optional prefix,
// e.g. "above 5.1", "below 4.5V", "above 100mA", "above 1.2k".
bool parseAlarm(const QString &text, Alarm *alarm, QString *reason);
// An alarm's hysteresis: a number of 0 or more with an optional unit, e.g. "0.01V", "2mA".
bool parseHysteresis(const QString &text, Quantity *amount, QString *reason);
// "daily", or a size in bytes with an optional k, M or G (powers of 1024): "100M".
bool parseRotation(const QString &text, FileRotation *rotation, QString *reason);
// mqtt://[USER@]HOST[:PORT]/PREFIX, or mqtts:// for TLS (port 8883 by default); HOST may be a
// bracketed IPv6 address. A password in the address is refused without repeating it.
bool parseMqttUrl(const QString &text, MqttUrl *url, QString *reason);
// A broker user name: UTF-8 text without control characters, at most 65535 bytes.
bool validUserName(const QString &user);

} // namespace OptionValues
