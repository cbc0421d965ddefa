// The reading thread of an open link: bridge reports in, readings out, commands between.
#pragma once

#include "HidTransport.h"

#include <QMutex>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class DmmData;

class LinkWorker : public QThread
{
    Q_OBJECT

public:
    // Takes over a transport whose bridge is already configured. Readings are built only
    // while wanted() says someone receives them: nobody else would ever free them.
    LinkWorker(std::unique_ptr<HidTransport> transport, int sampleRate,
               std::function<bool()> wanted, QObject *parent = nullptr);
    ~LinkWorker() override;

    // Milliseconds between emitted readings; 0 or less emits every reading.
    void setSampleRate(int milliseconds) { m_sampleRate = milliseconds; }
    void queueCommand(quint8 code);
    void requestStop() { m_stop = true; }

signals:
    // Emitted on this thread; the reading already belongs to the application's thread.
    void reading(const DmmData *data);
    // The device stopped answering; the thread has ended.
    void lost();

protected:
    void run() override;

private:
    QByteArray takeCommands();

    std::unique_ptr<HidTransport> m_transport;
    std::atomic<int> m_sampleRate;
    std::function<bool()> m_wanted;
    std::atomic<bool> m_stop{false};
    QMutex m_commandMutex;
    QByteArray m_commands; // framed, waiting for the thread
};
