// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-stream state machine that finds checked frames in whatever chunks the link delivers.
#include "FrameDecoder.h"

#include <cstring>

void FrameDecoder::feed(const char *data, int size,
                        const std::function<void(const quint8 *payload, int length)> &onFrame)
{
    for (int i = 0; i < size; ++i) {
        const quint8 byte = quint8(data[i]);
        if (m_length == 0 && byte != FrameCodec::Sync1) {
            ++m_counters.skippedBytes;
            continue;
        }
        m_buffer[m_length++] = byte;
        // A rejected candidate may hide the start of a real frame: rescan it from its second
        // byte. The buffer never holds more than one frame, so this stays bounded.
        while (m_length > 0) {
            if (m_buffer[0] != FrameCodec::Sync1) {
                ++m_counters.skippedBytes;
                drop(1);
                continue;
            }
            if (m_length < 2)
                break;
            if (m_buffer[1] != FrameCodec::Sync2) {
                ++m_counters.skippedBytes;
                drop(1);
                continue;
            }
            if (m_length < FrameCodec::HeaderSize)
                break;
            const int payload = m_buffer[3];
            if (payload > FrameCodec::MaxPayload) {
                ++m_counters.badLength;
                ++m_counters.skippedBytes;
                drop(1);
                continue;
            }
            const int total = FrameCodec::HeaderSize + payload + FrameCodec::ChecksumSize;
            if (m_length < total)
                break;
            const quint16 expected = quint16(m_buffer[total - 2] << 8 | m_buffer[total - 1]);
            if (FrameCodec::crc16(m_buffer + 2, total - 4) != expected) {
                ++m_counters.badChecksum;
                ++m_counters.skippedBytes;
                drop(1);
                continue;
            }
            if (m_buffer[2] == m_expected) {
                ++m_counters.frames;
                onFrame(m_buffer + FrameCodec::HeaderSize, payload);
            } else {
                ++m_counters.wrongType;
            }
            drop(total);
        }
    }
}

void FrameDecoder::drop(int count)
{
    m_length -= count;
    if (m_length > 0)
        std::memmove(m_buffer, m_buffer + count, size_t(m_length));
}
