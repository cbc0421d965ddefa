// SPDX-License-Identifier: GPL-3.0-or-later
// Framing of the meter's serial protocol: layout constants, checksum and frame builders.
#include "FrameCodec.h"

#include <array>

namespace {

// Entry i is the remainder after shifting byte i through eight steps from the top of the register.
// For i = 1, seven shifts give 0x8000 and the eighth carries out, leaving 0x1021.
constexpr std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = quint16((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[size_t(i)] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> crcTable = makeCrcTable();

} // namespace

// Takes one byte per step through the table. Passing an earlier result as crc continues the sum
// over a further block; size 0 returns crc unchanged.
quint16 FrameCodec::crc16(const quint8 *data, int size, quint16 crc)
{
    for (int i = 0; i < size; ++i)
        crc = quint16((crc << 8) ^ crcTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

QByteArray FrameCodec::frame(Type type, const QByteArray &payload)
{
    Q_ASSERT(payload.size() <= MaxPayload);
    QByteArray bytes;
    bytes.reserve(HeaderSize + payload.size() + ChecksumSize);
    bytes.append(char(Sync1));
    bytes.append(char(Sync2));
    bytes.append(char(type));
    bytes.append(char(payload.size()));
    bytes.append(payload);
    // The checksum covers type, length and payload but not the two sync bytes, and goes out high
    // byte first, just as FrameDecoder checks it.
    const quint16 crc =
        crc16(reinterpret_cast<const quint8 *>(bytes.constData()) + 2, bytes.size() - 2);
    bytes.append(char(crc >> 8));
    bytes.append(char(crc & 0xFF));
    return bytes;
}

QByteArray FrameCodec::command(quint8 code)
{
    return frame(Command, QByteArray(1, char(code)));
}
