// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted meter plug-in offering all four meter interfaces, for the host's tests.
#pragma once

#include "FakeMeterControl.h"
#include "ICP2110.h"
#include "IDmm.h"
#include "IMyDmm.h"
#include "ISerialDevice.h"

#include <QObject>
#include <vector>

// Puts the meter interfaces and the test's control interface on one QObject, so the host and the
// test work on the same state. The host reaches it through the interfaces named in Q_INTERFACES,
// which qobject_cast needs to find them; the test reaches it through FakeMeterControl to script
// results, fire signals and read the call log. Setters and actions called by the host are logged,
// while the plain getters are not.
class FakeMeter : public QObject,
                  public IDmm,
                  public IMyDmm,
                  public ISerialDevice,
                  public ICP2110,
                  public FakeMeterControl
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IDmm_iid)
    Q_INTERFACES(IDmm IMyDmm ISerialDevice ICP2110 FakeMeterControl)

public:
    FakeMeter();

    // IDmm and ISerialDevice share one object, which emits every signal.
    QObject *object() override { return this; }
    bool open(ISerialDevice *device) override;
    void close() override;
    // Follows open() and close() alone; emitOpened() and emitClosed() do not change it.
    bool isOpen() const override { return m_open; }

    void sendCommand(const QByteArray &command) override;
    bool skipRepeat() const override { return m_skipRepeat; }
    void setSkipRepeat(bool skip) override;
    int sampleRate() const override { return m_sampleRate; }
    void setSampleRate(int milliseconds) override;
    int samplePoints() const override { return m_samplePoints; }
    void setSamplePoints(int points) override;
    bool infinite() const override { return m_infinite; }
    void setInfinite(bool infinite) override;
    void runTest() override;
    void setModel(const QString &model) override;

    void setLibraryPath(const QString &path) override;
    void setBaudRate(const int &baudRate) override;
    int baudRate() const override { return m_baudRate; }
    // Neither this nor devices() is logged, so the host may poll them without disturbing an
    // expected call list.
    int deviceCount() override { return int(m_devices.size()); }
    QList<DeviceHandle> devices() override;
    void selectDevice(DeviceHandle device) override;

    void reset() override;
    // Returned by value: a list fetched earlier does not grow with later calls.
    QStringList calls() const override { return m_calls; }
    void setDevices(const QStringList &descriptions) override;
    // Takes effect at the next open(); a meter already open stays open.
    void setOpenResult(bool ok) override { m_openResult = ok; }
    void emitOpened() override { emit opened(); }
    void emitClosed() override { emit closed(); }
    // The count is sent as given and need not match deviceCount().
    void emitUsbRefreshed(int count) override { emit usbRefreshed(count); }
    // The pointer is passed on as it is; the fake neither keeps nor deletes the data.
    void emitDisplay(const DmmData *data) override { emit display(data); }

signals:
    void opened();
    void closed();
    void message(QString text);
    void display(const DmmData *data);
    void usbRefreshed(int count);

private:
    void log(const QString &call) { m_calls.append(call); }

    QStringList m_calls;
    // The handles given out point into this vector, so changing it makes them invalid.
    std::vector<DeviceRecord> m_devices;
    DeviceHandle m_selected = nullptr;
    bool m_openResult = true;
    bool m_open = false;
    bool m_skipRepeat = false;
    // reset() repeats these defaults; change both together.
    int m_sampleRate = 500;
    int m_samplePoints = 1000;
    bool m_infinite = false;
    int m_baudRate = 0;
};
