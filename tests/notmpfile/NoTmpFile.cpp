// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a test's processes: refuses unnamed temporary files (O_TMPFILE) the way vfat,
// exFAT and many network and FUSE file systems do, so that writers take their named fallback.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

bool unnamed(int flags)
{
    return (flags & O_TMPFILE) == O_TMPFILE;
}

// The mode argument is there only when the flags create a file.
mode_t modeArgument(int flags, va_list arguments)
{
    return (flags & O_CREAT) || unnamed(flags) ? mode_t(va_arg(arguments, int)) : 0;
}

using Open = int (*)(const char *, int, ...);
using OpenAt = int (*)(int, const char *, int, ...);

// Refuses an unnamed file; hands anything else to the next definition of symbol.
template <typename Function, typename... Leading>
int forward(const char *symbol, int flags, mode_t mode, Leading... leading)
{
    if (unnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol))(leading..., flags, mode);
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return forward<Open>("open", flags, mode, path);
}

int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return forward<Open>("open64", flags, mode, path);
}

int openat(int folder, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return forward<OpenAt>("openat", flags, mode, folder, path);
}

int openat64(int folder, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return forward<OpenAt>("openat64", flags, mode, folder, path);
}
}
