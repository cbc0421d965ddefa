// SPDX-License-Identifier: GPL-3.0-or-later
// Enumerates the real bridges about once a second on a thread of its own.
#pragma once

#include <QMutex>
#include <QObject>
#include <QWaitCondition>
#include <thread>

class BridgeBus;
class DeviceList;

class DeviceMonitor : public QObject
{
    Q_OBJECT

public:
    static constexpr int IntervalMs = 1000;

    // Starts at once; the first enumeration runs on the monitor's thread, not the caller's.
    DeviceMonitor(DeviceList *list, BridgeBus *bus, QObject *parent = nullptr);
    ~DeviceMonitor() override;

    // Ends the thread and joins it; also done when the application object goes away.
    void stop();

private:
    void run();

    DeviceList *m_list;
    BridgeBus *m_bus;
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
