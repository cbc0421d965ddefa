// SPDX-License-Identifier: GPL-3.0-or-later
// TLS for a client of the broker, the same for the logger (publishing or subscribing) and
// for the window's lab meters.
#include "MqttTls.h"

#include "MqttReason.h"

#include <QByteArray>
#include <QFile>
#include <mosquitto.h>

namespace {

// The system's certificate authorities, one hashed file each (Debian's ca-certificates).
const char *const systemCaFolder = "/etc/ssl/certs";

// A client key is read without a passphrase: a prompt would hang a run without a terminal.
int noPassphrase(char *, int, int, void *)
{
    return 0;
}

const char *orNull(const QByteArray &text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

} // namespace

namespace MqttTls {

bool setUp(mosquitto *client, const QString &caFile, const QString &certFile,
           const QString &keyFile, QString *error)
{
    // The library only says "invalid"; name the file and what is wrong with it.
    const struct
    {
        const QString &name;
        const char *role;
    } files[] = {{caFile, "CA"}, {certFile, "certificate"}, {keyFile, "key"}};
    for (const auto &file : files) {
        QFile readable(file.name);
        if (!file.name.isEmpty() && !readable.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the MQTT %1 file '%2': %3")
                         .arg(QLatin1String(file.role), file.name, readable.errorString());
            return false;
        }
    }
    const QByteArray ca = QFile::encodeName(caFile);
    const QByteArray cert = QFile::encodeName(certFile);
    const QByteArray key = QFile::encodeName(keyFile);
    const int set = mosquitto_tls_set(client, orNull(ca), ca.isEmpty() ? systemCaFolder : nullptr,
                                      orNull(cert), orNull(key), &noPassphrase);
    // OpenSSL's own default places as well, which SSL_CERT_FILE and SSL_CERT_DIR can move.
    if (set == MOSQ_ERR_SUCCESS && ca.isEmpty())
        mosquitto_int_option(client, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    if (set != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("cannot set up TLS for the MQTT broker: %1")
                     .arg(MqttReason::plain(QString::fromUtf8(mosquitto_strerror(set))));
        return false;
    }
    return true;
}

} // namespace MqttTls
