// SPDX-License-Identifier: GPL-3.0-or-later
// A bridge answered in software, with the virtual meter on its UART side.
#include "EmulatedBridge.h"

#include "Cp2110Bridge.h"
#include "FrameCodec.h"

#include <QMutexLocker>
#include <utility>

namespace {

// 8 data bits, no parity, no flow control, 1 stop bit: the meter's own line format.
const char meterLineFormat[] = {0, 0, 3, 0};

} // namespace

EmulatedBridge::EmulatedBridge(quint32 seed, Pace pace)
    : m_pace(pace), m_meter(seed), m_chunks(seed)
{
    m_clock.start();
}

bool EmulatedBridge::lineMatchesMeter() const
{
    return m_baudRate == MeterBaudRate &&
           m_lineFormat == QByteArray(meterLineFormat, sizeof meterLineFormat);
}

// Bytes sent at another rate or format reach the other side as framing garbage.
QByteArray EmulatedBridge::onLine(const QByteArray &bytes) const
{
    if (lineMatchesMeter())
        return bytes;
    QByteArray garbled = bytes;
    for (char &byte : garbled)
        byte = char(byte ^ 0x55);
    return garbled;
}

bool EmulatedBridge::sendFeatureReport(const QByteArray &report)
{
    QMutexLocker lock(&m_mutex);
    if (!m_present || report.isEmpty())
        return false;
    switch (quint8(report.at(0))) {
    case Cp2110Bridge::UartEnable:
        if (report.size() != 2 || quint8(report.at(1)) > 1)
            return false;
        m_uartEnabled = report.at(1) == 1;
        return true;
    case Cp2110Bridge::UartConfig: {
        if (report.size() != 9)
            return false;
        quint32 rate = 0;
        for (int i = 1; i <= 4; ++i)
            rate = rate << 8 | quint8(report.at(i));
        if (rate < quint32(Cp2110Bridge::MinBaudRate) || rate > quint32(Cp2110Bridge::MaxBaudRate))
            return false;
        m_baudRate = rate;
        m_lineFormat = report.mid(5);
        return true;
    }
    case Cp2110Bridge::PurgeFifos:
        if (report.size() != 2 || (quint8(report.at(1)) & ~0x03) != 0)
            return false;
        if (report.at(1) & 0x02)
            m_receiveFifo.clear();
        return true;
    default:
        return false;
    }
}

bool EmulatedBridge::write(const QByteArray &report)
{
    QMutexLocker lock(&m_mutex);
    if (!m_present || report.isEmpty())
        return false;
    const int count = quint8(report.at(0));
    if (count < 1 || count > Cp2110Bridge::MaxDataReport || report.size() != count + 1)
        return false;
    if (m_uartEnabled) {
        const QByteArray line = onLine(report.mid(1));
        m_meter.receive(line.constData(), line.size());
    }
    return true;
}

void EmulatedBridge::transmitDueFrames()
{
    const qint64 now = m_clock.elapsed();
    if (m_pace == Unpaced) {
        // The meter sends as soon as the line is free: the reader sets the pace.
        while (m_uartEnabled && m_receiveFifo.size() < FifoSize - FrameCodec::MaxFrame)
            m_receiveFifo.append(onLine(m_meter.nextFrame(now)));
        return;
    }
    if (now < m_nextFrameAt)
        return;
    // A reader that fell far behind gets the current reading, not a burst of old ones.
    if (now - m_nextFrameAt > 10 * VirtualMeter::FrameIntervalMs)
        m_nextFrameAt = now;
    m_nextFrameAt += VirtualMeter::FrameIntervalMs;
    const QByteArray frame = m_meter.nextFrame(now);
    if (!m_uartEnabled)
        return;
    // A full FIFO drops what does not fit, as the chip does on overrun.
    m_receiveFifo.append(onLine(frame).left(FifoSize - m_receiveFifo.size()));
}

int EmulatedBridge::read(quint8 *buffer, int size, int timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (!m_present)
            return -1;
        transmitDueFrames();
        if (!m_receiveFifo.isEmpty() && size > 1) {
            // The chip hands over whatever has arrived; vary the cut to match. A line kept
            // busy fills every report.
            std::uniform_int_distribution<int> cut(1, Cp2110Bridge::MaxDataReport);
            const int wanted = m_pace == Unpaced ? Cp2110Bridge::MaxDataReport : cut(m_chunks);
            const int count = qMin(qMin(wanted, size - 1), int(m_receiveFifo.size()));
            buffer[0] = quint8(count);
            std::copy(m_receiveFifo.constBegin(), m_receiveFifo.constBegin() + count, buffer + 1);
            m_receiveFifo.remove(0, count);
            return count + 1;
        }
        const qint64 left = timeoutMs - waited.elapsed();
        if (left <= 0 || std::exchange(m_interrupted, false))
            return 0;
        // Unpaced, only enabling the UART brings data, and that does not happen mid-read.
        const qint64 untilFrame =
            m_pace == Unpaced ? left : qMax<qint64>(1, m_nextFrameAt - m_clock.elapsed());
        m_changed.wait(&m_mutex, quint64(qMin(left, untilFrame)));
    }
}

void EmulatedBridge::interrupt()
{
    QMutexLocker lock(&m_mutex);
    m_interrupted = true;
    m_changed.wakeAll();
}

void EmulatedBridge::unplug()
{
    QMutexLocker lock(&m_mutex);
    m_present = false;
    m_changed.wakeAll();
}
