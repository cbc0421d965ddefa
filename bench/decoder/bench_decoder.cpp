// SPDX-License-Identifier: GPL-3.0-or-later
// Decoder throughput against the bridge's line rate, heap bytes per emitted reading, and the
// unpaced virtual meter's readings per second as a host receives them.
#include "DmmData.h"
#include "HidapiBus.h"
#include "MeterCommand.h"
#include "MeterPlugin.h"
#include "ReadingBuilder.h"
#include "ReadingDecoder.h"
#include "VirtualMeter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

// 9600 baud with a start bit, 8 data bits and a stop bit.
constexpr double LineBytesPerSecond = 9600.0 / 10.0;
constexpr int FramesPerFunction = 2000;
constexpr int ReportBytes = 63; // the most one bridge report carries
constexpr int Readings = 20000;

// A realistic stream: every function in turn, with its drift, noise and overloads.
QByteArray meterStream(QList<MeterReading> *readings)
{
    VirtualMeter meter;
    QByteArray stream;
    qint64 time = 0;
    for (int function = 0; function < 15; ++function) {
        for (int i = 0; i < FramesPerFunction; ++i) {
            time += VirtualMeter::FrameIntervalMs;
            const MeterReading reading = meter.nextReading(time);
            readings->append(reading);
            stream += FrameCodec::frame(FrameCodec::Reading, reading.toPayload());
        }
        meter.press(MeterCommand::Select);
    }
    return stream;
}

double decoderBytesPerSecond(const QByteArray &stream)
{
    quint64 decoded = 0;
    qint64 bytes = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        ReadingDecoder decoder;
        for (int offset = 0; offset < stream.size(); offset += ReportBytes) {
            decoder.feed(stream.constData() + offset, qMin(ReportBytes, stream.size() - offset),
                         [&](const MeterReading &) { ++decoded; });
        }
        bytes += stream.size();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (decoded == 0)
        std::printf("error: nothing decoded\n");
    return bytes / seconds;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

double bytesPerReading(const QList<MeterReading> &readings)
{
    std::vector<DmmData *> kept;
    kept.reserve(Readings);
    const size_t before = heapInUse();
    for (int i = 0; i < Readings; ++i)
        kept.push_back(
            ReadingBuilder::build(readings.at(i % readings.size()), QDateTime::currentDateTime()));
    const size_t after = heapInUse();
    for (DmmData *data : kept)
        delete data;
    return double(after - before) / Readings;
}

// The whole road of a reading in the fast simulation: emulated bridge, bridge driver, decoder,
// reading builder, and the queued signal to a receiver on this thread that keeps up.
double virtualMeterFastPerSecond()
{
    MeterPlugin plugin(SimulationMode::Fast, std::make_unique<HidapiBus>(), false);
    plugin.setSampleRate(0);
    quint64 received = 0;
    QObject receiver;
    QObject::connect(&plugin.link(), &MeterLink::display, &receiver,
                     [&received](const DmmData *data) {
                         ++received;
                         delete data;
                     });
    plugin.selectDevice(plugin.devices().last());
    if (!plugin.open(&plugin))
        return 0.0;
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit); // warm-up
    loop.exec();
    const quint64 before = received;
    QElapsedTimer timer;
    timer.start();
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    plugin.close();
    return (received - before) / seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QList<MeterReading> readings;
    const QByteArray stream = meterStream(&readings);
    // Builds the shared texts once, as a running plug-in has long done.
    delete ReadingBuilder::build(readings.first(), QDateTime::currentDateTime());

    const double throughput = decoderBytesPerSecond(stream);
    std::printf("stream_bytes: %d\n", int(stream.size()));
    std::printf("decoder_bytes_per_second: %.0f\n", throughput);
    std::printf("line_rate_bytes_per_second: %.0f\n", LineBytesPerSecond);
    std::printf("decoder_vs_line_rate: %.0f\n", throughput / LineBytesPerSecond);
    std::printf("bytes_per_reading: %.1f\n", bytesPerReading(readings));
    std::printf("dmmdata_object_bytes: %d\n", int(sizeof(DmmData)));
    std::printf("virtual_meter_fast_per_s: %.0f\n", virtualMeterFastPerSecond());
    return 0;
}
