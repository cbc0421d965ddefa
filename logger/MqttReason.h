// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT client library's failure texts in plain words, and which of them no retry can mend.
#pragma once

#include <QString>
#include <QStringList>

namespace MqttReason {

// "Connection Refused: not authorised." is "not authorised"; "OpenSSL Error[0]: error:0A000086:
// SSL routines::certificate verify failed" is "certificate verify failed".
QString plain(const QString &libraryText);
// Several library lines as one: plain, each once, joined by "; ".
QString joined(const QStringList &libraryLines);
// A broker that refuses the login refuses it again; only "server unavailable" (3) may pass.
bool refusalIsFinal(int connackCode);
// A certificate, key or protocol mismatch fails on every try; a connection cut short during
// the handshake (the broker restarting) does not.
bool tlsFailureIsFinal(const QString &reason);

} // namespace MqttReason
