// SPDX-License-Identifier: GPL-3.0-or-later
// A small process that removes a named temporary file if this process dies before it is done.
#pragma once

#include <QByteArray>

#include <sys/types.h>

class TemporaryGuard
{
public:
    TemporaryGuard() = default;
    ~TemporaryGuard() { release(); }
    TemporaryGuard(const TemporaryGuard &) = delete;
    TemporaryGuard &operator=(const TemporaryGuard &) = delete;

    // From now on, name in the folder directoryFd is removed when this process ends (a kill, a
    // crash) before release(). Without a guard process (fork refused) nothing happens; the
    // writer's clean-up of stale temporaries then catches the file on the next write.
    void watch(int directoryFd, const QByteArray &name);
    // The temporary is taken care of: renamed into place or removed by this process.
    void release();

private:
    pid_t m_child = -1;
    int m_socket = -1;
};
