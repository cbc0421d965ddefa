// SPDX-License-Identifier: GPL-3.0-or-later
// dv215340-log as started: holds the run's signals from its first instruction, then runs the
// logger beside it, which takes them once its handlers are in place.
//
// The logger links Qt and more; while the system still loads those libraries, no code of its
// own runs and SIGINT or SIGTERM would end it on the spot. This program loads the C library
// alone, in well under a millisecond, holds the signals before anything else of it runs, and a
// blocked signal stays pending across exec. It is built without the sanitizers, whose start-up
// would come first and take milliseconds.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string.h>
#include <unistd.h>

namespace {

void holdSignals(int, char **, char **)
{
    sigset_t held;
    sigemptyset(&held);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGUSR1})
        sigaddset(&held, number);
    sigprocmask(SIG_BLOCK, &held, nullptr);
}

// Run by the loader before any initialiser of the C library or of this program, as early as a
// program can run code of its own.
__attribute__((section(".preinit_array"),
               used)) void (*const holdSignalsFirst)(int, char **, char **) = &holdSignals;

} // namespace

int main(int argc, char *argv[])
{
    // Beside this file, wherever a link to it was started from.
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const char program[] = "dv215340-log-main";
    char *slash = length > 0 ? static_cast<char *>(::memrchr(path, '/', size_t(length))) : nullptr;
    if (!slash || size_t(slash + 1 - path) + sizeof program > sizeof path) {
        std::fprintf(stderr, "dv215340-log: cannot find the program's folder\n");
        return 2;
    }
    std::memcpy(slash + 1, program, sizeof program);
    (void)argc;
    execv(path, argv);
    std::fprintf(stderr, "dv215340-log: cannot run '%s': %s\n", path, std::strerror(errno));
    return 2;
}
