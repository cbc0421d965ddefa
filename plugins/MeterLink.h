// SPDX-License-Identifier: GPL-3.0-or-later
// The link to one meter: opens it, runs its reading thread and reports its state.
#pragma once

#include "HidTransport.h"

#include <QObject>
#include <memory>

class DmmData;
class LinkWorker;

class MeterLink : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultSampleRate = 500;

    explicit MeterLink(QObject *parent = nullptr);
    ~MeterLink() override;

    // Configures the bridge behind the transport and starts reading. A link that is already
    // open is closed first. On failure the reason goes out through message().
    bool open(std::unique_ptr<HidTransport> transport, int baudRate);
    void close();
    bool isOpen() const { return m_worker != nullptr; }
    void sendCommand(quint8 code);
    void setSampleRate(int milliseconds);
    int sampleRate() const { return m_sampleRate; }
    void fail(const QString &reason) { emit message(reason); }

signals:
    void opened();
    void closed();
    void message(const QString &text);
    void display(const DmmData *data);

private:
    void shutDown();

    LinkWorker *m_worker = nullptr;
    quint64 m_generation = 0;
    int m_sampleRate = DefaultSampleRate;
};
