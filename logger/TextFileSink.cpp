// SPDX-License-Identifier: GPL-3.0-or-later
// CSV or JSON Lines, a reading at a time, to a file that is appended to or to standard output.
#include "TextFileSink.h"

#include "ReadingFormat.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TextFileSink::TextFileSink(Format format) : m_format(format)
{
    m_line.reserve(512);
}

TextFileSink::~TextFileSink()
{
    if (m_ownFd && m_fd >= 0)
        ::close(m_fd);
}

bool TextFileSink::open(const QString &fileName)
{
    m_fileName = fileName;
    bool empty = false;
    if (fileName.isEmpty()) {
        m_fd = STDOUT_FILENO;
        struct stat info;
        // A terminal or a pipe is a new stream; a redirected file may already hold a log.
        empty = fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0;
    } else {
        const QByteArray path = QFile::encodeName(fileName);
        m_created = ::access(path.constData(), F_OK) != 0;
        m_fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            m_error = QStringLiteral("cannot write '%1': %2")
                          .arg(fileName, QString::fromLocal8Bit(std::strerror(errno)));
            m_created = false;
            return false;
        }
        m_ownFd = true;
        struct stat info;
        empty = fstat(m_fd, &info) == 0 && info.st_size == 0;
    }
    if (m_format == Csv && empty)
        return writeAll(ReadingFormat::csvHeader());
    return true;
}

bool TextFileSink::write(const Reading &reading)
{
    // clear() would give the reserved buffer back.
    m_line.resize(0);
    if (m_format == Csv) {
        ReadingFormat::appendCsv(&m_line, reading);
    } else {
        ReadingFormat::appendJson(&m_line, reading);
        m_line.append('\n');
    }
    m_wroteReading = true;
    return writeAll(m_line);
}

bool TextFileSink::writeAll(const QByteArray &bytes)
{
    // One write call per line: a process killed between two lines leaves whole lines only.
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = errno;
            dropPartialLine(bytes.size() - left);
            errno = error;
            m_error =
                QStringLiteral("cannot write '%1': %2")
                    .arg(m_fileName.isEmpty() ? QStringLiteral("standard output") : m_fileName,
                         QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

void TextFileSink::dropPartialLine(qint64 written)
{
    // A full disk can take the first bytes of a line and refuse the rest; cutting them off
    // again keeps the file ending on a whole line.
    struct stat info;
    if (written > 0 && m_ownFd && fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode))
        (void)::ftruncate(m_fd, info.st_size - written);
}

bool TextFileSink::sync()
{
    // Pipes and terminals cannot be synced; for them the write itself is all there is.
    if (m_fd >= 0 && ::fdatasync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        m_error = QStringLiteral("cannot sync '%1': %2")
                      .arg(m_fileName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool TextFileSink::finish()
{
    const bool synced = sync();
    if (m_ownFd && m_fd >= 0 && ::close(m_fd) != 0 && synced) {
        m_error = QStringLiteral("cannot close '%1': %2")
                      .arg(m_fileName, QString::fromLocal8Bit(std::strerror(errno)));
        m_fd = -1;
        return false;
    }
    if (m_ownFd)
        m_fd = -1;
    return synced;
}

void TextFileSink::discard()
{
    if (m_ownFd && m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_created && !m_wroteReading)
        QFile::remove(m_fileName);
}
