// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-or-absent file writing: an unnamed temporary where the file system has them, else a
// named one watched by a guard process; synced, renamed over the target, and the folder synced.
#include "SafeFileWriter.h"

#include "TemporaryGuard.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray marker = QByteArrayLiteral(".dv215340-");
const QByteArray suffix = QByteArrayLiteral(".tmp");
const int randomLength = 6;
// A temporary untouched for this long is abandoned even when its process id is in use again.
const time_t abandonedSeconds = 3600;

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    operator int() const { return m_fd; }

private:
    int m_fd;
};

QByteArray temporaryName(const QByteArray &prefix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray random(randomLength, '\0');
    for (char &letter : random)
        letter = letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return prefix + QByteArray::number(qint64(getpid())) + '-' + random + suffix;
}

// The process id in a temporary's name, or 0 when name is not one of ours for prefix.
pid_t ownerOf(const QByteArray &name, const QByteArray &prefix)
{
    if (!name.startsWith(prefix) || !name.endsWith(suffix))
        return 0;
    const QByteArray middle = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    const int dash = middle.indexOf('-');
    if (dash < 1 || dash > 10 || middle.size() - dash - 1 != randomLength)
        return 0;
    qint64 pid = 0;
    for (char digit : middle.left(dash)) {
        if (digit < '0' || digit > '9')
            return 0;
        pid = pid * 10 + (digit - '0');
    }
    return pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

// Removes what earlier writers of this target left behind when they were killed or the power
// failed: never a temporary of a live writer, unless nobody touched it for a long time.
void removeAbandonedTemporaries(int folder, const QByteArray &prefix)
{
    DIR *listing = fdopendir(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing)
        return;
    const time_t now = time(nullptr);
    while (const dirent *entry = readdir(listing)) {
        const pid_t owner = ownerOf(QByteArray(entry->d_name), prefix);
        if (owner == 0 || owner == getpid())
            continue;
        struct stat status;
        if (fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        const bool ownerGone = kill(owner, 0) != 0 && errno == ESRCH;
        if (ownerGone || now - status.st_mtime > abandonedSeconds)
            unlinkat(folder, entry->d_name, 0);
    }
    closedir(listing);
}

// Makes a fresh temporary name with make (true on success), under guard where one is given;
// a name that is taken already is tried again with another.
bool underFreshName(int folder, const QByteArray &prefix, TemporaryGuard *guard, QByteArray *name,
                    const std::function<bool(const QByteArray &)> &make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = temporaryName(prefix);
        if (guard)
            guard->watch(folder, *name);
        if (make(*name))
            return true;
        const int error = errno;
        if (guard)
            guard->release();
        if (error != EEXIST)
            break;
    }
    name->clear();
    return false;
}

// Whether the kernel would follow the link at path (fs.protected_symlinks): not one that another
// user planted in a shared sticky folder such as /tmp, which could send a save anywhere.
bool mayFollow(const QByteArray &path, const struct stat &link)
{
    const int slash = path.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : path.left(slash);
    struct stat shared;
    if (stat(folder.constData(), &shared) != 0)
        return false;
    const bool sticky = (shared.st_mode & S_ISVTX) && (shared.st_mode & S_IWOTH);
    return !sticky || link.st_uid == geteuid() || link.st_uid == shared.st_uid;
}

// The file that fileName names: a symbolic link's final target, so that the link stays. A link
// that leads to a name not taken yet makes the file there, as a program that opens the name
// would. Empty for a loop of links or one that may not be followed.
QByteArray targetOf(const QString &fileName)
{
    QByteArray path = QFile::encodeName(fileName);
    // The kernel's own limit on links in one lookup.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat status;
        if (lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        if (!mayFollow(path, status))
            return QByteArray();
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = readlink(path.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            return QByteArray();
        target.truncate(int(length));
        const int slash = path.lastIndexOf('/');
        path = target.startsWith('/') || slash < 0 ? target : path.left(slash + 1) + target;
    }
    return QByteArray();
}

bool syncFolder(int folder)
{
    // Some file systems cannot sync a folder at all; that is no reason to call the save failed.
    return fsync(folder) == 0 || errno == EINVAL || errno == EOPNOTSUPP;
}

} // namespace

QByteArray SafeFileWriter::temporaryPrefix(const QByteArray &targetName)
{
    // Cut the target's name so that the temporary's still fits a file name, at a character
    // boundary: vfat refuses a broken UTF-8 sequence.
    const int room = NAME_MAX - 1 - marker.size() - 10 - 1 - randomLength - suffix.size();
    int length = qMin(room, targetName.size());
    while (length > 0 && length < targetName.size() &&
           (uchar(targetName.at(length)) & 0xC0) == 0x80)
        --length;
    return '.' + targetName.left(length) + marker;
}

bool SafeFileWriter::write(const QString &fileName, const std::function<bool(QIODevice &)> &produce)
{
    const QByteArray path = targetOf(fileName);
    const int slash = path.lastIndexOf('/');
    const QByteArray base = path.mid(slash + 1);
    if (base.isEmpty())
        return false;
    const Descriptor folder(open(slash < 0    ? "."
                                 : slash == 0 ? "/"
                                              : path.left(slash).constData(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder < 0)
        return false;
    struct stat old;
    const bool replacing = fstatat(folder, base.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing ? !S_ISREG(old.st_mode) : errno != ENOENT)
        return false;
    const QByteArray prefix = temporaryPrefix(base);
    removeAbandonedTemporaries(folder, prefix);

    // A replacement is private until it has the old file's mode; a new file gets the usual one.
    const mode_t mode = replacing ? 0600 : 0666;
    TemporaryGuard guard;
    QByteArray name; // empty while the temporary has none
    int fd = -1;
    // Linking an unnamed file in goes through /proc; without it, use a named one from the start.
    if (access("/proc/self/fd", X_OK) == 0)
        fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) {
        underFreshName(folder, prefix, &guard, &name, [&](const QByteArray &candidate) {
            fd = openat(folder, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        mode);
            return fd >= 0;
        });
        if (fd < 0)
            return false;
    }
    const Descriptor temporary(fd);
    const auto discard = [&] {
        if (!name.isEmpty())
            unlinkat(folder, name.constData(), 0);
        return false;
    };

    if (replacing) {
        // Owner and group where allowed (root; a member of the group for the group), so that a
        // file shared with a group stays shared; refusals leave this process's own.
        const bool owned = fchown(temporary, old.st_uid, old.st_gid) == 0 ||
                           fchown(temporary, uid_t(-1), old.st_gid) == 0;
        Q_UNUSED(owned)
        // Where the mode cannot be set (vfat), the file system decides it anyway.
        const bool moded = fchmod(temporary, old.st_mode & 0777) == 0;
        Q_UNUSED(moded)
    }
    {
        QFile file;
        if (!file.open(temporary, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return discard();
        // The flush is checked here: an error raised while the buffer drains would otherwise
        // go unnoticed, and a full disk would replace the old file with a short one.
        if (!produce(file) || file.error() != QFileDevice::NoError || !file.flush())
            return discard();
    }
    if (fsync(temporary) != 0)
        return discard();

    if (name.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(int(temporary));
        // A new file is linked in under its own name in one step; one that exists already has
        // to be replaced by a rename. The name in between lives for two system calls: a guard
        // process would cost more than everything else of a save but the syncs, and the next
        // save of the file removes what a kill in that moment could leave.
        const bool linked = !replacing && linkat(AT_FDCWD, self.constData(), folder,
                                                 base.constData(), AT_SYMLINK_FOLLOW) == 0;
        if (linked)
            return syncFolder(folder);
        if (!underFreshName(folder, prefix, nullptr, &name, [&](const QByteArray &candidate) {
                return linkat(AT_FDCWD, self.constData(), folder, candidate.constData(),
                              AT_SYMLINK_FOLLOW) == 0;
            }))
            return false;
    }
    if (renameat(folder, name.constData(), folder, base.constData()) != 0)
        return discard();
    guard.release();
    return syncFolder(folder);
}
