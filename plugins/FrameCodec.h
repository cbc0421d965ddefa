// SPDX-License-Identifier: GPL-3.0-or-later
// Framing of the meter's serial protocol: layout constants, checksum and frame builders.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class FrameCodec
{
public:
    static constexpr quint8 Sync1 = 0xA5;
    static constexpr quint8 Sync2 = 0x5A;
    static constexpr int HeaderSize = 4; // sync, sync, type, payload length
    static constexpr int ChecksumSize = 2;
    static constexpr int MaxPayload = 32;
    static constexpr int MaxFrame = HeaderSize + MaxPayload + ChecksumSize;

    enum Type : quint8 {
        Reading = 0x01, // meter to host
        Command = 0x02, // host to meter, one key code
    };

    // CRC-16 with polynomial 0x1021 and initial value 0xFFFF, no reflection.
    static quint16 crc16(const quint8 *data, int size, quint16 crc = 0xFFFF);
    static QByteArray frame(Type type, const QByteArray &payload);
    static QByteArray command(quint8 code);
};
