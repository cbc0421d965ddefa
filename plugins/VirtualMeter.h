// SPDX-License-Identifier: GPL-3.0-or-later
// A model of the meter's firmware: measures a simulated input and answers the remote keys.
#pragma once

#include "FrameDecoder.h"
#include "MeterReading.h"

#include <QByteArray>
#include <random>

class MeterFunction;
struct MeterRange;

class VirtualMeter
{
public:
    static constexpr int FrameIntervalMs = 100;

    explicit VirtualMeter(quint32 seed = 1);

    // UART bytes from the host; each complete command frame acts at once.
    void receive(const char *data, int size);
    void press(quint8 key);
    // What the meter sends at the given time since power-on, one frame per call.
    QByteArray nextFrame(qint64 elapsedMs);
    MeterReading nextReading(qint64 elapsedMs);

    quint8 functionCode() const;

private:
    enum Recording { NoRecording, MaxMinRecording, PeakRecording };

    const MeterFunction &function() const;
    void selectFunction(int index);
    void startRecording(Recording recording);
    void stopRecording(Recording recording);
    double measure(double seconds, bool acHalf);
    MeterReading show(double value, int range, quint16 flags) const;
    int autoRange(double value) const;
    quint16 stateFlags(bool acHalf) const;

    FrameDecoder m_commands{FrameCodec::Command};
    std::minstd_rand m_random;
    int m_function = 0;
    int m_range = 0;
    bool m_autoRange = true;
    bool m_hold = false;
    MeterReading m_held;
    bool m_relative = false;
    double m_offset = 0.0;
    Recording m_recording = NoRecording;
    bool m_showMin = false;
    double m_max = 0.0;
    double m_min = 0.0;
    bool m_backlight = false;
    bool m_testPending = false;
    bool m_acHalf = false;
    double m_lastValue = 0.0;
};
