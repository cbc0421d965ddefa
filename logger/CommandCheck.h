// SPDX-License-Identifier: GPL-3.0-or-later
// Sends the run's remote commands one at a time, each once the readings show the one before took.
#pragma once

#include <QString>
#include <QVector>
#include <functional>

class DmmData;

class CommandCheck
{
public:
    // What the remote keys change, as one reading shows it.
    struct State
    {
        int function = -1;    // the mode's function code; -1 without a mode
        QString functionName; // compared when there is no function code
        QString range;
        bool hold = false;
        bool relative = false;
        bool manualRange = false;
        QString bottom;
    };

    using Sender = std::function<void(quint8 code)>;

    CommandCheck(const QVector<quint8> &codes, Sender send);

    // True once every command was sent and is shown by the readings.
    bool finished() const { return m_next >= m_codes.size(); }
    // The first reading sends the first command; a reading that shows a command took sends the
    // next. True when this reading shows the last one: it is the first to log.
    bool feed(const DmmData &data);
    // The command whose effect is awaited, by its command-line name.
    QString awaited() const;
    // False until the first reading came and the first command was sent.
    bool sentAny() const { return m_sent || m_next > 0; }
    // How many commands took so far.
    int tookCount() const { return m_next; }

    static State stateOf(const DmmData &data);
    // Whether now, a reading after code was sent, shows it took; before is the state the last
    // reading before it showed. The backlight is not in the readings: "light" always took.
    static bool took(quint8 code, const State &before, const State &now);

private:
    // Sends commands from m_next on until one whose effect is still to be shown.
    void sendNext();

    QVector<quint8> m_codes;
    Sender m_send;
    int m_next = 0;
    bool m_sent = false; // m_codes[m_next] was sent and is awaited
    State m_before;
};
