// SPDX-License-Identifier: GPL-3.0-or-later
// The guard process: it waits on a socket that only this process holds open, and an end of
// file there without the word "done" means the writer died with its temporary still in place.
#include "TemporaryGuard.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

void TemporaryGuard::watch(int directoryFd, const QByteArray &name)
{
    release();
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    // Everything the child needs is made before the fork: other threads may hold the
    // allocator's lock at that moment, so the child makes only async-signal-safe calls.
    const char *path = name.constData();
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    const pid_t child = fork();
    if (child == 0) {
        // A Ctrl+C or a terminal hang-up meant for the writer must not take its guard along.
        for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE})
            sigaction(signal, &ignore, nullptr);
        // Only the socket and the folder stay open: the guard must not keep the writer's
        // devices, connections or its own socket's other end alive.
        const int socketCopy = fcntl(ends[0], F_DUPFD, 5);
        const int folderCopy = fcntl(directoryFd, F_DUPFD, 5);
        if (socketCopy < 0 || folderCopy < 0 || dup2(socketCopy, 3) < 0 || dup2(folderCopy, 4) < 0)
            _exit(1);
        close_range(5, ~0U, 0);
        char word;
        ssize_t got;
        while ((got = read(3, &word, 1)) < 0 && errno == EINTR) {
        }
        if (got == 0)
            unlinkat(4, path, 0);
        _exit(0);
    }
    close(ends[0]);
    if (child < 0) {
        close(ends[1]);
        return;
    }
    m_child = child;
    m_socket = ends[1];
}

void TemporaryGuard::release()
{
    if (m_child < 0)
        return;
    const char done = 1;
    // MSG_NOSIGNAL: a guard that died already must not take the writer with it.
    while (send(m_socket, &done, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
    close(m_socket);
    while (waitpid(m_child, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_child = -1;
    m_socket = -1;
}
