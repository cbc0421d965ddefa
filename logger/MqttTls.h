// SPDX-License-Identifier: GPL-3.0-or-later
// TLS for an MQTT client as the logger sets it up, publishing or subscribing.
#pragma once

#include <QString>

struct mosquitto;

namespace MqttTls {

// An empty caFile trusts the system's authorities; certFile and keyFile identify the client
// to a broker that asks. False with a one-line reason that names the file at fault.
bool setUp(mosquitto *client, const QString &caFile, const QString &certFile,
           const QString &keyFile, QString *error);

} // namespace MqttTls
