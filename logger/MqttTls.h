// SPDX-License-Identifier: GPL-3.0-or-later
// TLS for a client of the broker, the same for the logger and for the window's lab meters.
#pragma once

#include <QString>

struct mosquitto;

namespace MqttTls {

// An empty caFile trusts the system's authorities; certFile and keyFile (without a passphrase)
// identify the client to a broker that asks for it. False with a one-line reason.
bool setUp(mosquitto *client, const QString &caFile, const QString &certFile,
           const QString &keyFile, QString *error);

} // namespace MqttTls
