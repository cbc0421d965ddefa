// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT client library's failure texts in plain words, and which of them no retry can mend.
#include "MqttReason.h"

#include <QRegularExpression>

namespace {

// MQTT 3.1.1 CONNACK return code: the broker is there but not serving now.
constexpr int ServerUnavailable = 3;

} // namespace

namespace MqttReason {

QString plain(const QString &libraryText)
{
    // OpenSSL's "error:CODE:LIBRARY:FUNCTION:REASON" (the function may be empty).
    static const QRegularExpression openSsl(
        QStringLiteral("^OpenSSL Error\\[\\d+\\]: error:[0-9A-Fa-f]+:[^:]*:[^:]*:"));
    static const QRegularExpression prefix(
        QStringLiteral("^(Connection Refused|Error|Connection error): *"));
    QString text = libraryText.simplified();
    text.remove(openSsl);
    text.remove(prefix);
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.isEmpty() ? libraryText.simplified() : text;
}

QString joined(const QStringList &libraryLines)
{
    QStringList reasons;
    for (const QString &line : libraryLines) {
        const QString reason = plain(line);
        if (!reason.isEmpty() && !reasons.contains(reason))
            reasons.append(reason);
    }
    return reasons.join(QStringLiteral("; "));
}

bool refusalIsFinal(int connackCode)
{
    return connackCode != 0 && connackCode != ServerUnavailable;
}

bool tlsFailureIsFinal(const QString &reason)
{
    static const QRegularExpression cutShort(
        QStringLiteral("unexpected eof|reset by peer|broken pipe|timed out"),
        QRegularExpression::CaseInsensitiveOption);
    return !reason.contains(cutShort);
}

} // namespace MqttReason
