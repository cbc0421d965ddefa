// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted meter plug-in offering all four meter interfaces, for the host's tests.
#include "FakeMeter.h"

// Answers the host's calls by appending a line of text to a log and storing the value passed, so
// that a test can compare the log and the getters return what was set. No call here emits a
// signal; the test triggers those itself. The constructor goes through reset(), so a new object
// and a reset one start in the same state.
FakeMeter::FakeMeter()
{
    reset();
}

bool FakeMeter::open(ISerialDevice *device)
{
    // "port" means the host passed this same object back as the serial device; anything else, null
    // included, is logged as "other".
    const bool own = device == static_cast<ISerialDevice *>(this);
    log(QStringLiteral("open(%1)").arg(own ? QStringLiteral("port") : QStringLiteral("other")));
    // A scripted failure also clears the open state left by an earlier success.
    m_open = m_openResult;
    return m_openResult;
}

void FakeMeter::close()
{
    log(QStringLiteral("close"));
    m_open = false;
}

void FakeMeter::sendCommand(const QByteArray &command)
{
    // Hex keeps binary commands readable in the log: the bytes AB 01 become "ab01".
    log(QStringLiteral("sendCommand(%1)").arg(QString::fromLatin1(command.toHex())));
}

void FakeMeter::setSkipRepeat(bool skip)
{
    // A bool is formatted as a number, so true is logged as "setSkipRepeat(1)".
    log(QStringLiteral("setSkipRepeat(%1)").arg(skip));
    m_skipRepeat = skip;
}

void FakeMeter::setSampleRate(int milliseconds)
{
    log(QStringLiteral("setSampleRate(%1)").arg(milliseconds));
    m_sampleRate = milliseconds;
}

void FakeMeter::setSamplePoints(int points)
{
    log(QStringLiteral("setSamplePoints(%1)").arg(points));
    m_samplePoints = points;
}

void FakeMeter::setInfinite(bool infinite)
{
    log(QStringLiteral("setInfinite(%1)").arg(infinite));
    m_infinite = infinite;
}

void FakeMeter::runTest()
{
    log(QStringLiteral("runTest"));
}

void FakeMeter::setModel(const QString &model)
{
    log(QStringLiteral("setModel(%1)").arg(model));
}

void FakeMeter::setLibraryPath(const QString &path)
{
    log(QStringLiteral("setLibraryPath(%1)").arg(path));
}

void FakeMeter::setBaudRate(const int &baudRate)
{
    log(QStringLiteral("setBaudRate(%1)").arg(baudRate));
    m_baudRate = baudRate;
}

QList<DeviceHandle> FakeMeter::devices()
{
    QList<DeviceHandle> handles;
    // Iterates by reference because the handles are addresses of the stored records; they hold
    // until the next setDevices() or reset().
    for (DeviceRecord &record : m_devices)
        handles.append(&record);
    return handles;
}

void FakeMeter::selectDevice(DeviceHandle device)
{
    log(QStringLiteral("selectDevice(%1)")
            .arg(device ? device->description : QStringLiteral("null")));
    m_selected = device;
}

void FakeMeter::reset()
{
    m_calls.clear();
    setDevices({QStringLiteral("Fake meter")});
    m_calls.clear();
    m_openResult = true;
    m_open = false;
    m_skipRepeat = false;
    m_sampleRate = 500;
    m_samplePoints = 1000;
    m_infinite = false;
    m_baudRate = 0;
}

void FakeMeter::setDevices(const QStringList &descriptions)
{
    // Dropped before the records go, as it may point at one of them.
    m_selected = nullptr;
    m_devices.clear();
    for (const QString &description : descriptions) {
        DeviceRecord record;
        // Taken before the record is appended, so the first device gets index 0.
        record.index = quint32(m_devices.size());
        // USB bridges as the meter's cable carries them: only the virtual meter has no vendor.
        record.vendorId = 0x10C4;
        record.productId = 0xEA80;
        record.description = description;
        m_devices.push_back(record);
    }
}
