// SPDX-License-Identifier: GPL-3.0-or-later
// Sends the run's remote commands one at a time, each once the readings show the one before took.
#include "CommandCheck.h"

#include "DmmData.h"
#include "MeterCommand.h"

namespace {

// The bottom texts of peak and max/min recording ("P-MAX", "MAX MIN", ...).
bool isPeak(const QString &bottom)
{
    return bottom.startsWith(QLatin1Char('P'));
}

bool isMaxMin(const QString &bottom)
{
    return !bottom.isEmpty() && !isPeak(bottom) &&
           (bottom.contains(QLatin1String("MAX")) || bottom.contains(QLatin1String("MIN")));
}

bool sameFunction(const CommandCheck::State &a, const CommandCheck::State &b)
{
    // The dual display's name follows the half it shows; its function code stays.
    if (a.function >= 0 && b.function >= 0)
        return a.function == b.function;
    return a.functionName == b.functionName;
}

} // namespace

CommandCheck::CommandCheck(const QVector<quint8> &codes, Sender send)
    : m_codes(codes), m_send(std::move(send))
{
}

CommandCheck::State CommandCheck::stateOf(const DmmData &data)
{
    State state;
    state.function = data.mode() ? data.mode()->functionCode() : -1;
    state.functionName = data.function();
    state.range = data.range();
    state.hold = data.hold();
    state.relative = data.relative();
    state.manualRange = data.manualRange();
    state.bottom = data.bottomFlag();
    return state;
}

bool CommandCheck::took(quint8 code, const State &before, const State &now)
{
    switch (code) {
    case MeterCommand::Select:
    case MeterCommand::Hz:
        return !sameFunction(before, now);
    case MeterCommand::RangeManual:
        // From auto range it holds the range; in manual range it steps to the next.
        return now.manualRange && (!before.manualRange || now.range != before.range);
    case MeterCommand::RangeAuto:
        return !now.manualRange;
    case MeterCommand::Rel:
        return now.relative != before.relative;
    case MeterCommand::Hold:
        return now.hold != before.hold;
    case MeterCommand::Peak:
        // Pressed again while recording, it switches between maximum and minimum.
        return isPeak(now.bottom) && now.bottom != before.bottom;
    case MeterCommand::ExitPeak:
        return !isPeak(now.bottom);
    case MeterCommand::MaxMin:
        return isMaxMin(now.bottom) && now.bottom != before.bottom;
    case MeterCommand::ExitMaxMin:
        return !isMaxMin(now.bottom);
    default:
        return true;
    }
}

void CommandCheck::sendNext()
{
    while (!finished()) {
        const quint8 code = m_codes.at(m_next);
        m_send(code);
        // A state the meter is in already ("auto" in auto range), or one the readings do not
        // show (the backlight), needs no reading to prove it.
        if (!took(code, m_before, m_before)) {
            m_sent = true;
            return;
        }
        ++m_next;
    }
}

bool CommandCheck::feed(const DmmData &data)
{
    if (finished())
        return true;
    const State now = stateOf(data);
    if (m_sent) {
        // Readings the meter took before the command arrived still show the old state.
        if (!took(m_codes.at(m_next), m_before, now))
            return false;
        m_sent = false;
        ++m_next;
    }
    m_before = now;
    sendNext();
    return finished();
}

QString CommandCheck::awaited() const
{
    return finished() ? QString() : MeterCommand::nameOf(m_codes.at(m_next));
}
