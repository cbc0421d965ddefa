// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the HID-to-UART bridge through its report protocol: set-up and UART data.
#pragma once

#include "HidTransport.h"

#include <QByteArray>

class Cp2110Bridge
{
public:
    enum ReportId : quint8 {
        UartEnable = 0x41,
        PurgeFifos = 0x43,
        UartConfig = 0x50,
    };
    static constexpr int MaxDataReport = 63; // UART bytes in one data report, its ID
    static constexpr int ReportSize = 64;
    static constexpr int MinBaudRate = 300;
    static constexpr int MaxBaudRate = 1000000;

    explicit Cp2110Bridge(HidTransport *transport) : m_transport(transport) {}

    // Enables the UART, sets 8 data bits, no parity, 1 stop bit, no flow control at the
    // given rate, and empties both FIFOs.
    bool configure(int baudRate);
    bool disable();
    // Sends the bytes in data reports of at most 63 bytes each.
    bool send(const QByteArray &bytes);
    // Appends the UART bytes of the next data report; returns their number, 0 when none came
    // in time, -1 when the device is gone. Reports of other IDs are ignored.
    int receive(QByteArray *bytes, int timeoutMs);

    static QByteArray enableReport(bool on);
    static QByteArray configReport(int baudRate);
    static QByteArray purgeReport();

private:
    HidTransport *m_transport;
};
