// SPDX-License-Identifier: GPL-3.0-or-later
// The reading thread of an open link: bridge reports in, readings out, commands between.
#include "LinkWorker.h"

#include "Cp2110Bridge.h"
#include "FrameCodec.h"
#include "LocalClock.h"
#include "ReadingBuilder.h"
#include "ReadingDecoder.h"

#include <QDateTime>
#include <QMetaObject>
#include <QMutexLocker>
#include <chrono>

namespace {

// The thread sleeps in the device's read between reports; a stop request or a queued command
// interrupts the wait where the transport can, and otherwise waits for the next report or this.
constexpr int WaitMs = 250;

} // namespace

LinkWorker::LinkWorker(std::unique_ptr<HidTransport> transport, int sampleRate,
                       std::function<bool()> wanted, QObject *parent)
    : QObject(parent), m_transport(std::move(transport)), m_sampleRate(sampleRate),
      m_wanted(std::move(wanted))
{
}

LinkWorker::~LinkWorker()
{
    stop();
}

void LinkWorker::start()
{
    m_thread = std::thread([this] { run(); });
}

void LinkWorker::stop()
{
    m_stop = true;
    m_transport->interrupt();
    if (m_thread.joinable())
        m_thread.join();
}

void LinkWorker::queueCommand(quint8 code)
{
    {
        QMutexLocker lock(&m_commandMutex);
        m_commands.append(FrameCodec::command(code));
    }
    m_transport->interrupt();
}

bool LinkWorker::waitForReceiver()
{
    while (m_emitted - m_delivered > MaxInFlight) {
        if (m_stop)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Queued readings reach their receivers on the owner's thread in the order they were posted,
// so a call queued behind them runs only after they have all been delivered.
void LinkWorker::emitted()
{
    const quint64 count = ++m_emitted;
    if (count % AcknowledgeEvery == 0)
        QMetaObject::invokeMethod(
            this, [this, count] { m_delivered = count; }, Qt::QueuedConnection);
}

QByteArray LinkWorker::takeCommands()
{
    QMutexLocker lock(&m_commandMutex);
    QByteArray commands;
    commands.swap(m_commands);
    return commands;
}

void LinkWorker::run()
{
    Cp2110Bridge bridge(m_transport.get());
    ReadingDecoder decoder;
    qint64 lastEmittedMs = 0;
    bool emittedAny = false;
    bool pending = false;
    MeterReading newest;
    QDateTime newestTime;

    auto emitReading = [&](const MeterReading &reading, const QDateTime &time) {
        if (!m_wanted() || !waitForReceiver())
            return;
        emit this->reading(ReadingBuilder::build(reading, time));
        emitted();
    };
    // Readings out of one report arrived together and share its time stamp.
    QDateTime reportTime;
    auto onReading = [&](const MeterReading &reading) {
        if (!reportTime.isValid())
            reportTime = LocalClock::now();
        // The display test is shown once and must not be thinned out.
        if (reading.has(MeterReading::DisplayTest) || m_sampleRate <= 0) {
            emitReading(reading, reportTime);
            return;
        }
        newest = reading;
        newestTime = reportTime;
        pending = true;
    };

    QByteArray received;
    while (!m_stop) {
        const QByteArray commands = takeCommands();
        if (!commands.isEmpty() && !bridge.send(commands))
            break;
        received.clear();
        reportTime = QDateTime();
        if (bridge.receive(&received, WaitMs) < 0)
            break;
        decoder.feed(received.constData(), received.size(), onReading);
        if (!pending)
            continue;
        // Thinned by the readings' own time stamps, so that the emitted ones are at least the
        // rate apart as recorded; a clock set back starts the spacing afresh.
        const qint64 newestMs = newestTime.toMSecsSinceEpoch();
        const qint64 gap = newestMs - lastEmittedMs;
        const int rate = m_sampleRate;
        if (rate <= 0 || !emittedAny || gap >= rate || gap < 0) {
            emitReading(newest, newestTime);
            emittedAny = true;
            lastEmittedMs = newestMs;
        }
        pending = false;
    }
    if (m_stop) {
        bridge.disable();
        return;
    }
    emit lost();
}
