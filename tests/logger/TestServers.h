// SPDX-License-Identifier: GPL-3.0-or-later
// What the private servers of tests and benchmarks share: ports, tools and certificates.
#pragma once

#include <QString>
#include <QStringList>

namespace TestServers {

// Runs a tool in folder; false with its output as the error when it fails.
bool run(const QString &folder, const QString &program, const QStringList &arguments,
         QString *error);
// Makes in folder "ca.pem"/"ca.key", "other-ca.pem" (a CA nobody uses), "server.pem"/
// "server.key" for IP 127.0.0.1 and "client.pem"/"client.key", both signed by ca.pem.
bool makeCertificates(const QString &folder, QString *error);
// A loopback port that was free a moment ago; 0 when none could be found.
int freePort();

} // namespace TestServers
