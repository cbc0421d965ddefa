// SPDX-License-Identifier: GPL-3.0-or-later
// The content of one reading frame: what the meter's display shows, in wire form.
#include "MeterReading.h"

namespace {

// Every power of ten up to the largest exponent is exact in a double, so one multiplication or
// one division rounds once: 5004 counts at 10^-3 give the double nearest 5.004, which a
// multiplication by the inexact 0.001 does not.
constexpr double powersOfTen[MeterReading::MaxExponent + 1] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

} // namespace

double MeterReading::value() const
{
    if (exponent < 0)
        return counts / powersOfTen[-exponent];
    return counts * powersOfTen[exponent];
}

QByteArray MeterReading::toPayload() const
{
    QByteArray payload;
    payload.reserve(FixedSize + textLength);
    payload.append(char(function));
    payload.append(char(range));
    payload.append(char(flags >> 8));
    payload.append(char(flags & 0xFF));
    const quint32 raw = quint32(counts);
    for (int shift = 24; shift >= 0; shift -= 8)
        payload.append(char((raw >> shift) & 0xFF));
    payload.append(char(exponent));
    payload.append(char(textLength));
    payload.append(text, textLength);
    return payload;
}

bool MeterReading::fromPayload(const quint8 *payload, int length, MeterReading *reading)
{
    if (length < FixedSize)
        return false;
    const int textLength = payload[9];
    if (textLength > MaxText || length != FixedSize + textLength)
        return false;
    const qint8 exponent = qint8(payload[8]);
    if (exponent < -MaxExponent || exponent > MaxExponent)
        return false;
    for (int i = 0; i < textLength; ++i) {
        if (payload[FixedSize + i] < 0x20 || payload[FixedSize + i] > 0x7E)
            return false;
    }
    reading->function = payload[0];
    reading->range = payload[1];
    reading->flags = quint16(payload[2] << 8 | payload[3]) & AllFlags;
    reading->counts = qint32(quint32(payload[4]) << 24 | quint32(payload[5]) << 16 |
                             quint32(payload[6]) << 8 | quint32(payload[7]));
    reading->exponent = exponent;
    reading->textLength = quint8(textLength);
    for (int i = 0; i < textLength; ++i)
        reading->text[i] = char(payload[FixedSize + i]);
    return true;
}
