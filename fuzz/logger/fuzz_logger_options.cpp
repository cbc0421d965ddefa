// SPDX-License-Identifier: GPL-3.0-or-later
// The logger's option-value parsers under arbitrary text; the first byte picks the parser.
#include "OptionValues.h"
#include "SiUnit.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Runs one option parser per input on the text after the first byte and aborts when an accepted
// value breaks a rule that the callers could rely on. Each case leaves its verdict in accepted and
// its message in reason, which the check after the switch reads for all the parsers alike. A
// parser may refuse any text; only a bad acceptance or a bad refusal message stops the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // A one-byte input gives an empty text, so the parsers meet that case too.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QString reason;
    bool accepted = false;
    switch (data[0] % 7) {
    case 0: {
        qint64 milliseconds = 0;
        accepted = OptionValues::parseDuration(text, &milliseconds, &reason);
        if (accepted && milliseconds < 1000)
            std::abort();
        break;
    }
    case 1: {
        Alarm alarm;
        accepted = OptionValues::parseAlarm(text, &alarm, &reason);
        if (accepted && !std::isfinite(alarm.threshold))
            std::abort();
        break;
    }
    case 2: {
        MqttUrl url;
        accepted = OptionValues::parseMqttUrl(text, &url, &reason);
        if (accepted &&
            (url.port < 1 || url.port > 65535 || url.host.isEmpty() || url.prefix.isEmpty() ||
             url.prefix.contains(QLatin1Char('#')) || url.prefix.contains(QLatin1Char('+')) ||
             !OptionValues::validUserName(url.user) ||
             url.tls != text.startsWith(QLatin1String("mqtts://"))))
            std::abort();
        // A refusal that repeats the address must not repeat a password in it.
        const int scheme = text.indexOf(QLatin1String("://"));
        const QString authority = scheme < 0 ? QString() : text.mid(scheme + 3).section('/', 0, 0);
        // The last '@' ends the credentials, so a password may hold one itself: in "u:p@q@h" the
        // part before it is "u:p@q".
        const int at = authority.lastIndexOf(QLatin1Char('@'));
        if (!accepted && at > 0 && authority.left(at).contains(QLatin1Char(':')) &&
            reason.contains(text))
            std::abort();
        break;
    }
    case 3: {
        Quantity amount;
        accepted = OptionValues::parseHysteresis(text, &amount, &reason);
        // Negating the whole condition catches NaN as well, which would slip past a plain test for
        // amount.value < 0.
        if (accepted && !(amount.value >= 0 && std::isfinite(amount.value)))
            std::abort();
        break;
    }
    case 4: {
        FileRotation rotation;
        accepted = OptionValues::parseRotation(text, &rotation, &reason);
        if (accepted && rotation.kind == FileRotation::Size && rotation.bytes <= 0)
            std::abort();
        break;
    }
    case 5: {
        // A quantity printed with its prefix reads back as itself, to the digits printed.
        double value = 0.0;
        QString unit;
        accepted = SiUnit::parseQuantity(text, &value, &unit);
        if (accepted) {
            if (!std::isfinite(value))
                std::abort();
            double again = 0.0;
            QString unitAgain;
            const QString printed = SiUnit::format(value, unit);
            const double magnitude = std::fabs(value);
            // The tolerance is relative: 2000 may come back off by 0.002, while zero must return
            // exactly. Outside the magnitude window only the reparse and the unit are checked.
            if (!SiUnit::parseQuantity(printed, &again, &unitAgain) || unitAgain != unit ||
                ((magnitude == 0.0 || (magnitude > 1e-200 && magnitude < 1e200)) &&
                 std::fabs(again - value) > 1e-6 * magnitude))
                std::abort();
        } else {
            // parseQuantity gives no reason, so this one satisfies the shared check below.
            reason = QStringLiteral("refused");
        }
        break;
    }
    // Only remainder 6 arrives here, for example from the byte 48.
    default: {
        qint64 count = 0;
        accepted = OptionValues::parseCount(text, &count, &reason);
        if (accepted && count <= 0)
            std::abort();
    }
    }
    // Every refusal says why, on one line.
    if (!accepted && (reason.isEmpty() || reason.contains(QLatin1Char('\n'))) &&
        !text.contains(QLatin1Char('\n')))
        std::abort();
    return 0;
}
