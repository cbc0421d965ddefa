// SPDX-License-Identifier: GPL-3.0-or-later
// TLS for a client of the broker, the same for the logger (publishing or subscribing) and
// for the window's lab meters.
#pragma once

#include <QString>

struct mosquitto;

namespace MqttTls {

// An empty caFile trusts the system's authorities; certFile and keyFile identify the client
// to a broker that asks. False with a one-line reason that names the file at fault.
bool setUp(mosquitto *client, const QString &caFile, const QString &certFile,
           const QString &keyFile, QString *error);

} // namespace MqttTls
