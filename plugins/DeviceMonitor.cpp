// SPDX-License-Identifier: GPL-3.0-or-later
// Enumerates the real bridges about once a second on a thread of its own.
#include "DeviceMonitor.h"

#include "BridgeBus.h"
#include "DeviceList.h"

#include <QCoreApplication>
#include <QMutexLocker>

DeviceMonitor::DeviceMonitor(DeviceList *list, BridgeBus *bus, QObject *parent)
    : QObject(parent), m_list(list), m_bus(bus)
{
    // A plug-in's root object outlives the application; its threads must not.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &DeviceMonitor::stop);
        connect(app, &QObject::destroyed, this, &DeviceMonitor::stop);
    }
    m_thread = std::thread([this] { run(); });
}

DeviceMonitor::~DeviceMonitor()
{
    stop();
}

void DeviceMonitor::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void DeviceMonitor::run()
{
    QMutexLocker lock(&m_mutex);
    while (!m_stop) {
        lock.unlock();
        m_list->update(m_bus->enumerate());
        lock.relock();
        if (!m_stop)
            m_wake.wait(&m_mutex, IntervalMs);
    }
}
