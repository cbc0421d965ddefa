// SPDX-License-Identifier: GPL-3.0-or-later
// The reading thread of an open link: bridge reports in, readings out, commands between.
#pragma once

#include "HidTransport.h"

#include <QMutex>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class DmmData;

// A joined std::thread, unlike QThread::wait(), has also finished its thread-local clean-up,
// so nothing of it is left running when the process ends right after a close.
class LinkWorker : public QObject
{
    Q_OBJECT

public:
    // Readings emitted but not yet seen through by the thread that owns the worker; beyond
    // this the reading thread waits, so that a slow receiver's event queue stays bounded.
    static constexpr quint64 MaxInFlight = 4096;
    static constexpr quint64 AcknowledgeEvery = 256;

    // Takes over a transport whose bridge is already configured. Readings are built only
    // while wanted() says someone receives them: nobody else would ever free them.
    LinkWorker(std::unique_ptr<HidTransport> transport, int sampleRate,
               std::function<bool()> wanted, QObject *parent = nullptr);
    ~LinkWorker() override;

    // Milliseconds between emitted readings; 0 or less emits every reading.
    void setSampleRate(int milliseconds) { m_sampleRate = milliseconds; }
    void queueCommand(quint8 code);
    void start();
    // Ends the thread and joins it.
    void stop();

signals:
    // Emitted on this thread; the reading already belongs to the application's thread.
    void reading(const DmmData *data);
    // The device stopped answering; the thread has ended.
    void lost();

private:
    void run();
    QByteArray takeCommands();
    // False when the worker was stopped while it waited for the receiver.
    bool waitForReceiver();
    void emitted();

    std::unique_ptr<HidTransport> m_transport;
    std::atomic<int> m_sampleRate;
    std::function<bool()> m_wanted;
    std::atomic<bool> m_stop{false};
    quint64 m_emitted = 0; // the reading thread's own count
    std::atomic<quint64> m_delivered{0};
    QMutex m_commandMutex;
    QByteArray m_commands; // framed, waiting for the thread
    std::thread m_thread;
};
