// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the HID-to-UART bridge through its report protocol: set-up and UART data.
#include "Cp2110Bridge.h"

namespace {

constexpr quint8 ParityNone = 0;
constexpr quint8 FlowNone = 0;
constexpr quint8 DataBits8 = 3;
constexpr quint8 StopBits1 = 0;
constexpr quint8 PurgeBoth = 0x03;

} // namespace

QByteArray Cp2110Bridge::enableReport(bool on)
{
    QByteArray report;
    report.append(char(UartEnable));
    report.append(char(on ? 1 : 0));
    return report;
}

// The rate goes out high byte first, then the four line settings, nine bytes in all. 9600 is
// 0x2580, so the report reads 50 00 00 25 80 00 00 03 00.
QByteArray Cp2110Bridge::configReport(int baudRate)
{
    const quint32 rate = quint32(baudRate);
    QByteArray report;
    report.append(char(UartConfig));
    for (int shift = 24; shift >= 0; shift -= 8)
        report.append(char((rate >> shift) & 0xFF));
    report.append(char(ParityNone));
    report.append(char(FlowNone));
    report.append(char(DataBits8));
    report.append(char(StopBits1));
    return report;
}

QByteArray Cp2110Bridge::purgeReport()
{
    QByteArray report;
    report.append(char(PurgeFifos));
    report.append(char(PurgeBoth));
    return report;
}

// A rate out of range is refused before any report goes out. The chain stops at the first report
// that fails. The purge comes last so that bytes received under the earlier settings are dropped.
bool Cp2110Bridge::configure(int baudRate)
{
    if (baudRate < MinBaudRate || baudRate > MaxBaudRate)
        return false;
    return m_transport->sendFeatureReport(enableReport(true)) &&
           m_transport->sendFeatureReport(configReport(baudRate)) &&
           m_transport->sendFeatureReport(purgeReport());
}

bool Cp2110Bridge::disable()
{
    return m_transport->sendFeatureReport(enableReport(false));
}

bool Cp2110Bridge::send(const QByteArray &bytes)
{
    // The chunk size serves as both report ID and byte count: 100 bytes go out under IDs 63 and
    // 37. Empty input writes nothing and succeeds.
    for (int offset = 0; offset < bytes.size(); offset += MaxDataReport) {
        const QByteArray chunk = bytes.mid(offset, MaxDataReport);
        if (!m_transport->write(char(chunk.size()) + chunk))
            return false;
    }
    return true;
}

int Cp2110Bridge::receive(QByteArray *bytes, int timeoutMs)
{
    quint8 report[ReportSize];
    const int length = m_transport->read(report, ReportSize, timeoutMs);
    if (length <= 0)
        return length;
    // The count must fit in what was read after the ID, or stale buffer contents would be
    // appended: a count of 10 in an 8-byte report is dropped, as 10 > 7.
    const int count = report[0];
    // A short or foreign report carries nothing usable; the decoder resynchronises anyway.
    if (count < 1 || count > MaxDataReport || count > length - 1)
        return 0;
    bytes->append(reinterpret_cast<const char *>(report + 1), count);
    return count;
}
