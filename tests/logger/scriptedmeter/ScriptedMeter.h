// SPDX-License-Identifier: GPL-3.0-or-later
// A meter plug-in that plays a script of readings and device events, for the logger's tests.
#pragma once

#include "DmmMode.h"
#include "ICP2110.h"
#include "IDmm.h"
#include "IMyDmm.h"
#include "ISerialDevice.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QVector>
#include <memory>
#include <vector>

class DmmData;

// The script is the file named by DMM_SCRIPTED_METER, one JSON object a line:
//   {"devices": ["A", "B"]}           the devices on offer (default: one, "Scripted meter")
//   {"reading": {"value": 5.1, ...}}  one reading, emitted while the link is open
//   {"pause": 500}                    milliseconds before the next line
//   {"vanish": true}                  every device goes away; an open link closes
//   {"return": true}                  the devices come back
// Every call the host makes is appended to the file named by the script's name plus ".calls".
class ScriptedMeter : public QObject,
                      public IDmm,
                      public IMyDmm,
                      public ISerialDevice,
                      public ICP2110
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IDmm_iid)
    Q_INTERFACES(IDmm IMyDmm ISerialDevice ICP2110)

public:
    ScriptedMeter();

    QObject *object() override { return this; }
    bool open(ISerialDevice *device) override;
    void close() override;
    bool isOpen() const override { return m_open; }

    void sendCommand(const QByteArray &command) override;
    bool skipRepeat() const override { return m_skipRepeat; }
    void setSkipRepeat(bool skip) override;
    int sampleRate() const override { return m_sampleRate; }
    void setSampleRate(int milliseconds) override;
    int samplePoints() const override { return 1000; }
    void setSamplePoints(int) override {}
    bool infinite() const override { return true; }
    void setInfinite(bool) override {}
    void runTest() override {}
    void setModel(const QString &) override {}

    void setLibraryPath(const QString &) override {}
    void setBaudRate(const int &baudRate) override { m_baudRate = baudRate; }
    int baudRate() const override { return m_baudRate; }
    int deviceCount() override { return m_present ? int(m_devices.size()) : 0; }
    QList<DeviceHandle> devices() override;
    void selectDevice(DeviceHandle device) override { m_selected = device; }

signals:
    void opened();
    void closed();
    void message(QString text);
    void display(const DmmData *data);
    void usbRefreshed(int count);

private:
    void step();
    void emitReading(const QJsonObject &fields);
    const DmmMode *modeOf(const QString &function);
    void log(const QString &call);

    QString m_callsFile;
    QVector<QJsonObject> m_script;
    int m_next = 0;
    QTimer m_timer;
    std::vector<DeviceRecord> m_devices;
    bool m_present = true;
    DeviceHandle m_selected = nullptr;
    bool m_open = false;
    bool m_skipRepeat = false;
    int m_sampleRate = 500;
    int m_baudRate = 0;
    // One mode per function name, numbered as they first appear, as a meter's are per function.
    std::vector<std::unique_ptr<DmmMode>> m_modes;
};
