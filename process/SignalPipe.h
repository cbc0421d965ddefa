// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX signals delivered as Qt signals on the event loop, through a pipe the handler writes.
#pragma once

#include <QObject>
#include <QVector>
#include <initializer_list>

class QSocketNotifier;

class SignalPipe : public QObject
{
    Q_OBJECT

public:
    // One instance per process.
    explicit SignalPipe(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~SignalPipe() override;

signals:
    void received(int signalNumber);

private:
    static void handle(int signalNumber);
    void drain();

    QSocketNotifier *m_notifier = nullptr;
    QVector<int> m_numbers;
};
