// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-stream state machine that finds checked frames in whatever chunks the link delivers.
#pragma once

#include "FrameCodec.h"

#include <functional>

class FrameDecoder
{
public:
    struct Counters
    {
        quint64 frames = 0;       // accepted frames of the expected type
        quint64 skippedBytes = 0; // bytes outside any accepted frame
        quint64 badLength = 0;    // headers announcing an impossible payload length
        quint64 badChecksum = 0;
        quint64 wrongType = 0; // intact frames of another type
    };

    // Frames of any other type are counted and dropped.
    explicit FrameDecoder(FrameCodec::Type expected) : m_expected(expected) {}

    // Calls onFrame with each accepted payload; the pointer is valid during the call only.
    void feed(const char *data, int size,
              const std::function<void(const quint8 *payload, int length)> &onFrame);

    const Counters &counters() const { return m_counters; }

private:
    void drop(int count);

    FrameCodec::Type m_expected;
    quint8 m_buffer[FrameCodec::MaxFrame];
    int m_length = 0;
    Counters m_counters;
};
