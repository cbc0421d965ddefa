// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX signals delivered as Qt signals on the event loop, through a pipe the handler writes.
#include "SignalPipe.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};

} // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signalNumbers, QObject *parent) : QObject(parent)
{
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalPipe::drain);
    for (int number : signalNumbers) {
        m_numbers.append(number);
        struct sigaction action = {};
        action.sa_handler = &SignalPipe::handle;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
    // Signals held back while the program started arrive now, at the handler.
    sigset_t handled;
    sigemptyset(&handled);
    for (int number : signalNumbers)
        sigaddset(&handled, number);
    pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

SignalPipe::~SignalPipe()
{
    for (int number : qAsConst(m_numbers))
        std::signal(number, SIG_DFL);
    delete m_notifier;
    for (int &end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void SignalPipe::handle(int signalNumber)
{
    // Only async-signal-safe calls here: one byte into the pipe, errno kept.
    const int saved = errno;
    const char byte = char(signalNumber);
    if (pipeEnds[1] >= 0)
        (void)!::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

void SignalPipe::drain()
{
    char bytes[64];
    ssize_t count = 0;
    while ((count = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(int(quint8(bytes[i])));
    }
}
