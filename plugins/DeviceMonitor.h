// Enumerates the real bridges about once a second on a thread of its own.
#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

class DeviceList;

class DeviceMonitor : public QThread
{
    Q_OBJECT

public:
    static constexpr int IntervalMs = 1000;

    explicit DeviceMonitor(DeviceList *list, QObject *parent = nullptr);
    ~DeviceMonitor() override;

    // Ends the thread and waits for it; also done when the application object goes away.
    void stop();

protected:
    void run() override;

private:
    DeviceList *m_list;
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stop = false;
};
