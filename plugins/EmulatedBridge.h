// SPDX-License-Identifier: GPL-3.0-or-later
// A bridge answered in software, with the virtual meter on its UART side.
#pragma once

#include "HidTransport.h"
#include "VirtualMeter.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QWaitCondition>
#include <random>

class EmulatedBridge : public HidTransport
{
public:
    static constexpr int FifoSize = 480;
    static constexpr int MeterBaudRate = 9600;

    enum Pace {
        MeterPace, // a frame every VirtualMeter::FrameIntervalMs, as the meter sends them
        Unpaced,   // a frame whenever the receive FIFO has room, in full reports
    };

    explicit EmulatedBridge(quint32 seed = 1, Pace pace = MeterPace);

    bool sendFeatureReport(const QByteArray &report) override;
    bool write(const QByteArray &report) override;
    int read(quint8 *buffer, int size, int timeoutMs) override;
    void interrupt() override;

    // Takes the device off the bus: a waiting read returns at once, and every call fails.
    // Safe from any thread.
    void unplug();

private:
    bool lineMatchesMeter() const;
    void transmitDueFrames();
    QByteArray onLine(const QByteArray &bytes) const;

    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    const Pace m_pace;
    VirtualMeter m_meter;
    QElapsedTimer m_clock;
    qint64 m_nextFrameAt = 0;
    QByteArray m_receiveFifo; // meter to host
    std::minstd_rand m_chunks;
    bool m_present = true;
    bool m_interrupted = false;
    bool m_uartEnabled = false;
    quint32 m_baudRate = 0;
    QByteArray m_lineFormat; // parity, flow control, data bits, stop bits as last configured
};
