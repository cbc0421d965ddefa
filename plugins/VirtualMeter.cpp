// SPDX-License-Identifier: GPL-3.0-or-later
// A model of the meter's firmware: measures a simulated input and answers the remote keys.
#include "VirtualMeter.h"

#include "FunctionCodes.h"
#include "MeterCommand.h"
#include "MeterFunction.h"

#include <cmath>
#include <limits>

namespace {

// Plays the meter's end of the link: key frames change a small state, and each request for a
// reading measures a synthetic input under that state. receive() passes keys to press();
// nextFrame() wraps what nextReading() gets from measure(), autoRange() and show(). The two paths
// depend on each other, as relative mode and recording start from the last measured value and hold
// repeats the last shown reading. They share this state without a lock, so calls must come one at
// a time.
struct Signal
{
    double level;
    double drift; // amplitude of a slow swing around the level
    double noise; // amplitude of the reading-to-reading noise
};

// What the simulated probes are connected to, per function code, in base units.
Signal inputFor(quint8 code, bool acHalf)
{
    switch (code) {
    case FunctionCodes::dcVolts:
        return {5.0, 0.02, 0.0005};
    case FunctionCodes::acVolts:
        return {230.0, 1.5, 0.05};
    case FunctionCodes::dcAmps:
        return {0.1253, 0.001, 0.00005};
    case FunctionCodes::acAmps:
        return {0.0421, 0.0005, 0.00002};
    case FunctionCodes::ohms:
        return {4700.0, 3.0, 0.3};
    case FunctionCodes::continuity:
        return {0.4, 0.05, 0.02};
    case FunctionCodes::diode:
        return {0.612, 0.002, 0.0003};
    case FunctionCodes::capacitance:
        return {4.7e-6, 2e-9, 4e-10};
    case FunctionCodes::frequency:
        return {50.0, 0.02, 0.005};
    case FunctionCodes::dutyCycle:
        return {50.0, 0.2, 0.05};
    case FunctionCodes::inductance:
        return {0.010, 2e-5, 3e-6};
    case FunctionCodes::conductance:
        return {25e-9, 5e-11, 1e-11};
    case FunctionCodes::temperature:
        return {23.5, 0.3, 0.05};
    case FunctionCodes::period:
        return {0.020, 1e-5, 2e-6};
    case FunctionCodes::acDcVolts:
        return acHalf ? Signal{1.0, 0.01, 0.0005} : Signal{5.0, 0.02, 0.0005};
    default:
        // A function added to the table without a case here would read a steady zero.
        return {0.0, 0.0, 0.0};
    }
}

constexpr double DriftPeriodSeconds = 37.0;
constexpr double ContinuityCycleSeconds = 6.0; // probes touch for half of it, then part
constexpr double PeakSpread = 4.0;             // peaks catch spikes a few noise widths out
constexpr double Pi = 3.14159265358979323846;

double tenTo(int exponent)
{
    return std::pow(10.0, exponent);
}

void setText(MeterReading *reading, const QByteArray &text)
{
    // Longer text is cut to the array's size. Bytes past textLength keep their old content, so
    // readers must go by the length.
    reading->textLength = quint8(qMin(text.size(), MeterReading::MaxText));
    for (int i = 0; i < reading->textLength; ++i)
        reading->text[i] = text.at(i);
}

// Pads with zeros so that a digit always stands before the point, and adds the sign last to keep
// it in front of them: -45 with 3 decimals goes from "45" to "0045", "0.045" and "-0.045".
QByteArray digits(qint32 counts, int decimals)
{
    QByteArray text = QByteArray::number(qAbs(counts));
    if (decimals > 0) {
        if (text.size() <= decimals)
            text.prepend(QByteArray(decimals + 1 - text.size(), '0'));
        text.insert(text.size() - decimals, '.');
    }
    if (counts < 0)
        text.prepend('-');
    return text;
}

} // namespace

VirtualMeter::VirtualMeter(quint32 seed) : m_random(seed)
{
    // Gives hold something to repeat if it is pressed before the first reading.
    m_held = show(0.0, 0, stateFlags(false));
}

const MeterFunction &VirtualMeter::function() const
{
    return *MeterFunction::all().at(m_function);
}

quint8 VirtualMeter::functionCode() const
{
    return function().code();
}

void VirtualMeter::receive(const char *data, int size)
{
    m_commands.feed(data, size, [this](const quint8 *payload, int length) {
        // A payload of any other length is ignored.
        if (length == 1)
            press(payload[0]);
    });
}

// Drops the state tied to the old function. The range index must go back to 0 because tables
// differ in length: index 5 exists for Ohm but not for Cont. Backlight and a pending display test
// carry over.
void VirtualMeter::selectFunction(int index)
{
    m_function = index;
    m_range = 0;
    m_autoRange = true;
    m_hold = false;
    m_relative = false;
    m_offset = 0.0;
    m_recording = NoRecording;
    m_acHalf = false;
}

// The first press starts both extremes at the last value as shown, offset removed; pressing the
// same key again switches between maximum and minimum. The other recording key starts afresh in
// its own mode.
void VirtualMeter::startRecording(Recording recording)
{
    if (m_recording != recording) {
        m_recording = recording;
        m_showMin = false;
        m_max = m_min = m_lastValue - m_offset;
    } else {
        m_showMin = !m_showMin;
    }
}

void VirtualMeter::stopRecording(Recording recording)
{
    if (m_recording == recording)
        m_recording = NoRecording;
}

void VirtualMeter::press(quint8 key)
{
    const MeterFunction &current = function();
    // The dual display shows two measurements at once; keys that act on one value wait.
    const bool single = current.coupling() != MeterFunction::Alternating;
    switch (key) {
    case MeterCommand::RangeManual:
        if (!current.hasAutoRange() || m_recording != NoRecording)
            break;
        // The first press only freezes the range in use; later ones step up and wrap from the last
        // range to the first.
        if (m_autoRange)
            m_autoRange = false;
        else
            m_range = (m_range + 1) % current.ranges().size();
        break;
    case MeterCommand::RangeAuto:
        if (m_recording == NoRecording)
            m_autoRange = true;
        break;
    case MeterCommand::Rel:
        if (!single)
            break;
        m_relative = !m_relative;
        // Uses the state just toggled, so leaving relative mode clears the offset. An open input
        // gives no offset, since infinity minus infinity would be NaN.
        m_offset = m_relative && std::isfinite(m_lastValue) ? m_lastValue : 0.0;
        break;
    case MeterCommand::Hz: {
        // find() returns the very pointers that all() lists, so these are positions comparable
        // with m_function. In other functions the key does nothing.
        const int frequency = MeterFunction::all().indexOf(MeterFunction::find(9));
        const int duty = MeterFunction::all().indexOf(MeterFunction::find(10));
        if (m_function == frequency)
            selectFunction(duty);
        else if (m_function == duty)
            selectFunction(frequency);
        break;
    }
    case MeterCommand::Hold:
        m_hold = !m_hold;
        break;
    case MeterCommand::Light:
        m_backlight = !m_backlight;
        break;
    case MeterCommand::Select: {
        // Duty cycle, the last function, is reached through the Hz key only.
        const int count = MeterFunction::all().size() - 1;
        // With 15 functions count is 14, so index 13 wraps to 0; the >= sends duty cycle at 14
        // there too.
        selectFunction(m_function >= count - 1 ? 0 : m_function + 1);
        break;
    }
    case MeterCommand::Peak:
        if (single)
            startRecording(PeakRecording);
        break;
    case MeterCommand::ExitPeak:
        stopRecording(PeakRecording);
        break;
    case MeterCommand::MaxMin:
        if (single)
            startRecording(MaxMinRecording);
        break;
    case MeterCommand::ExitMaxMin:
        stopRecording(MaxMinRecording);
        break;
    case MeterCommand::DisplayTest:
        m_testPending = true;
        break;
    default:
        break;
    }
}

double VirtualMeter::measure(double seconds, bool acHalf)
{
    const quint8 code = functionCode();
    // The probes touch at 7 s (1 s into the cycle) and are apart at 10 s (4 s into it), where
    // infinity makes show() report an overload.
    if (code == FunctionCodes::continuity &&
        std::fmod(seconds, ContinuityCycleSeconds) >= ContinuityCycleSeconds / 2)
        return std::numeric_limits<double>::infinity();
    const Signal input = inputFor(code, acHalf);
    std::uniform_real_distribution<double> noise(-input.noise, input.noise);
    return input.level + input.drift * std::sin(2 * Pi * seconds / DriftPeriodSeconds) +
           noise(m_random);
}

// Picks the smallest range that still fits after the rounding in show(), hence the extra half
// count: 0.59994 V is 5999.4 counts and stays in 600mV, while 0.59996 V would round to 6000 and
// moves to 6V. Infinity fits nowhere and gets the last range.
int VirtualMeter::autoRange(double value) const
{
    const QVector<MeterRange> &ranges = function().ranges();
    for (int i = 0; i < ranges.size(); ++i) {
        if (std::fabs(value) / tenTo(ranges[i].exponent) < ranges[i].maxCounts + 0.5)
            return i;
    }
    return ranges.size() - 1;
}

quint16 VirtualMeter::stateFlags(bool acHalf) const
{
    quint16 flags = MeterReading::AutoPowerOff;
    switch (function().coupling()) {
    case MeterFunction::Ac:
        flags |= MeterReading::AcCoupling;
        break;
    case MeterFunction::Dc:
        flags |= MeterReading::DcCoupling;
        break;
    case MeterFunction::Alternating:
        flags |= acHalf ? MeterReading::AcCoupling : MeterReading::DcCoupling;
        break;
    case MeterFunction::NoCoupling:
        break;
    }
    if (m_relative)
        flags |= MeterReading::Relative;
    // Recording freezes the range, so it counts as manual even while m_autoRange is still set.
    if (function().hasAutoRange() && (!m_autoRange || m_recording != NoRecording))
        flags |= MeterReading::ManualRange;
    if (m_backlight)
        flags |= MeterReading::Backlight;
    if (m_recording == MaxMinRecording)
        flags |= m_showMin ? MeterReading::Min : MeterReading::Max;
    if (m_recording == PeakRecording)
        flags |= MeterReading::Peak | (m_showMin ? MeterReading::Min : MeterReading::Max);
    return flags;
}

MeterReading VirtualMeter::show(double value, int range, quint16 flags) const
{
    const MeterRange &scale = function().ranges().at(range);
    MeterReading reading;
    reading.function = functionCode();
    reading.range = quint8(range);
    reading.exponent = scale.exponent;
    const double counts = std::round(value / tenTo(scale.exponent));
    // The negated test also catches NaN, and it comes before the cast because converting an
    // out-of-range double to qint32 is undefined.
    if (!(std::fabs(counts) <= scale.maxCounts)) {
        // Past the range's end the meter reports the limit, signed like the input.
        reading.flags = flags | MeterReading::Overload;
        reading.counts = value < 0 ? -scale.maxCounts : scale.maxCounts;
        setText(&reading, value < 0 ? "-OL" : "OL");
    } else {
        reading.flags = flags;
        reading.counts = qint32(counts);
        setText(&reading, digits(reading.counts, scale.decimals));
    }
    return reading;
}

MeterReading VirtualMeter::nextReading(qint64 elapsedMs)
{
    // The dual display changes halves on every call, starting with AC after a function change, and
    // keeps doing so during hold.
    const bool acHalf = function().coupling() == MeterFunction::Alternating && !m_acHalf;
    if (function().coupling() == MeterFunction::Alternating)
        m_acHalf = acHalf;
    const quint16 flags = stateFlags(acHalf);
    // Checked before hold, so the test shows even on a held display. It lasts one reading and
    // leaves m_held and m_lastValue alone.
    if (m_testPending) {
        m_testPending = false;
        MeterReading test = show(0.0, m_range, flags);
        test.flags = MeterReading::AllFlags;
        test.counts = -8888;
        setText(&test, "-8.8.8.8");
        return test;
    }
    if (m_hold) {
        // Only the backlight follows the live state; the other flags stay as they were when held.
        // Nothing is measured meanwhile, so the extremes stand still too.
        m_held.flags = quint16((m_held.flags & ~MeterReading::Backlight) | MeterReading::Hold |
                               (flags & MeterReading::Backlight));
        return m_held;
    }

    const double input = measure(elapsedMs / 1000.0, acHalf);
    // Stored before the offset is taken off, because press() and startRecording() need the raw
    // input.
    m_lastValue = input;
    double value = input - m_offset;
    // An infinite value would stay the maximum for good, so it is shown but not recorded. Peak
    // mode widens each value by four noise widths: 5.000 V DC with noise 0.0005 gives 5.002 and
    // 4.998.
    if (m_recording != NoRecording && std::isfinite(value)) {
        const double spread = m_recording == PeakRecording
                                  ? PeakSpread * inputFor(functionCode(), acHalf).noise
                                  : 0.0;
        m_max = std::max(m_max, value + spread);
        m_min = std::min(m_min, value - spread);
        value = m_showMin ? m_min : m_max;
    }
    // Ranging follows the value after the offset: 4703 Ω against an offset of 4700 Ω shows 3.0 in
    // the 600Ω range. While recording the range stands, so an extreme beyond it shows as overload.
    if (m_autoRange && m_recording == NoRecording)
        m_range = autoRange(value);
    m_held = show(value, m_range, flags);
    return m_held;
}

QByteArray VirtualMeter::nextFrame(qint64 elapsedMs)
{
    // Each call uses up one reading; the elapsed time only places it on the simulated input's
    // curve.
    return FrameCodec::frame(FrameCodec::Reading, nextReading(elapsedMs).toPayload());
}
