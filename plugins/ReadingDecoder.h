// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the meter's byte stream into checked readings of functions the meter has.
#pragma once

#include "FrameDecoder.h"
#include "MeterReading.h"

class ReadingDecoder
{
public:
    ReadingDecoder() : m_frames(FrameCodec::Reading) {}

    void feed(const char *data, int size,
              const std::function<void(const MeterReading &)> &onReading);

    const FrameDecoder::Counters &frameCounters() const { return m_frames.counters(); }
    // Intact frames whose fields make no sense: bad layout, unknown function or range.
    quint64 badContent() const { return m_badContent; }
    quint64 readings() const { return m_frames.counters().frames - m_badContent; }

private:
    FrameDecoder m_frames;
    quint64 m_badContent = 0;
};
