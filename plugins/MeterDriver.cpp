// SPDX-License-Identifier: GPL-3.0-or-later
// The meter side offered to the host: the link, its commands and the sampling options.
#include "MeterDriver.h"

#include "BridgePort.h"
#include "MeterCommand.h"

bool MeterDriver::open(ISerialDevice *device)
{
    Q_UNUSED(device)
    QString error;
    std::unique_ptr<HidTransport> transport = m_port->openSelected(&error);
    if (!transport) {
        m_link.fail(error);
        return false;
    }
    return m_link.open(std::move(transport), m_port->baudRate());
}

void MeterDriver::sendCommand(const QByteArray &command)
{
    for (char code : command)
        m_link.sendCommand(quint8(code));
}

void MeterDriver::runTest()
{
    m_link.sendCommand(MeterCommand::DisplayTest);
}
