// SPDX-License-Identifier: GPL-3.0-or-later
// CSV or JSON Lines, a reading at a time, to files that are appended to or to standard output.
#include "TextFileSink.h"

#include "LocalClock.h"
#include "Reading.h"
#include "ReadingFormat.h"
#include "SafeFileWriter.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As much of a file's beginning and end as the checks before appending read.
constexpr qint64 CheckBytes = 64 * 1024;

qint64 localDay(qint64 msecsSinceEpoch, int utcOffsetSeconds)
{
    const qint64 local = msecsSinceEpoch + qint64(utcOffsetSeconds) * 1000;
    return local / 86400000 - (local % 86400000 < 0 ? 1 : 0);
}

QString dayText(qint64 day)
{
    // Julian day 2440588 is 1970-01-01.
    return QDate::fromJulianDay(day + 2440588).toString(Qt::ISODate);
}

QByteArray readAt(int fd, qint64 offset, qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, bytes.data() + done, size_t(size - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    bytes.resize(int(done));
    return bytes;
}

QStringList jsonKeys(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object().keys();
}

} // namespace

TextFileSink::TextFileSink(Format format, const QByteArray &jsonMembers)
    : m_format(format), m_jsonMembers(jsonMembers)
{
    m_line.reserve(512);
}

TextFileSink::~TextFileSink()
{
    if (m_ownFd && m_fd >= 0)
        ::close(m_fd);
}

QString TextFileSink::taggedName(const QString &fileName, const QString &tag)
{
    const int slash = fileName.lastIndexOf(QLatin1Char('/'));
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot that starts the name (".log") or belongs to a folder is no extension.
    if (dot <= slash + 1)
        return fileName + QLatin1Char('-') + tag;
    return fileName.left(dot) + QLatin1Char('-') + tag + fileName.mid(dot);
}

QString TextFileSink::shownName() const
{
    return m_fileName.isEmpty() ? QStringLiteral("standard output") : m_fileName;
}

bool TextFileSink::open(const QString &fileName, bool overwrite, FileRotation rotation)
{
    m_baseName = fileName;
    m_overwrite = overwrite;
    m_rotation = fileName.isEmpty() ? FileRotation() : rotation;
    switch (m_rotation.kind) {
    case FileRotation::None:
        return openFile(fileName);
    case FileRotation::Daily: {
        const QDateTime now = LocalClock::now();
        m_day = localDay(now.toMSecsSinceEpoch(), now.offsetFromUtc());
        return openFile(taggedName(fileName, dayText(m_day)));
    }
    case FileRotation::Size:
        // Continues the last file of an earlier run while it has room.
        m_counter = 1;
        while (QFileInfo::exists(taggedName(fileName, QString::number(m_counter + 1))))
            ++m_counter;
        if (!overwrite &&
            QFileInfo(taggedName(fileName, QString::number(m_counter))).size() >= rotation.bytes)
            ++m_counter;
        return openFile(taggedName(fileName, QString::number(m_counter)));
    }
    return false;
}

bool TextFileSink::checkContinuable(const QString &path, QByteArray *cutLine)
{
    // Looked at before it is opened: opening a FIFO to read would wait for a writer.
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return true; // not there yet, a stream, or the open for writing will say why
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;
    QString reason;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const qint64 size = info.st_size;
        const QByteArray head = readAt(fd, 0, qMin(size, CheckBytes));
        const QByteArray tail =
            readAt(fd, qMax<qint64>(0, size - CheckBytes), qMin(size, CheckBytes));
        // What follows the last line end was being written when the program died. A line is
        // far shorter than what is read here: a tail without any line end is no cut line.
        const int lastEnd = tail.lastIndexOf('\n');
        const QByteArray cut = tail.mid(lastEnd + 1);
        const QByteArray whole = tail.left(lastEnd + 1);
        const bool wholeFile = size <= CheckBytes;
        const QByteArray header = ReadingFormat::csvHeader();
        // The keys this program writes, taken from a line of its own.
        QByteArray ours;
        ReadingFormat::appendJson(&ours, Reading(), m_jsonMembers);
        const bool csv = head.startsWith(header);
        const int firstEnd = head.indexOf('\n');
        const QByteArray firstLine = firstEnd < 0 ? head : head.left(firstEnd);
        const QStringList firstKeys = jsonKeys(firstLine);
        if (lastEnd < 0 && !wholeFile) {
            reason = QStringLiteral("its last line is cut off");
        } else if (lastEnd < 0) {
            // Cut in its first line: only a beginning of this program's own is taken for one.
            const bool ownStart = m_format == Csv ? header.startsWith(cut)
                                                  : cut.startsWith(ours.left(ours.indexOf(':')));
            if (!ownStart)
                reason = m_format == Csv
                             ? QStringLiteral("it is not CSV with this program's header")
                             : QStringLiteral("it does not hold JSON objects with this "
                                              "program's members");
        } else if (m_format == Csv && !csv) {
            reason = firstKeys.isEmpty()
                         ? QStringLiteral("it is not CSV with this program's header")
                         : QStringLiteral("it holds JSON Lines, not CSV");
        } else if (m_format == JsonLines) {
            const int lastStart = whole.lastIndexOf('\n', whole.size() - 2) + 1;
            if (csv)
                reason = QStringLiteral("it holds CSV, not JSON Lines");
            else if (firstKeys != jsonKeys(ours) ||
                     jsonKeys(whole.mid(lastStart).trimmed()) != jsonKeys(ours))
                reason = QStringLiteral("it does not hold JSON objects with this program's "
                                        "members");
        }
        if (reason.isEmpty())
            *cutLine = cut;
    }
    ::close(fd);
    if (reason.isEmpty())
        return true;
    m_error = QStringLiteral("cannot append to '%1': %2 (--overwrite starts it afresh)")
                  .arg(path, reason);
    return false;
}

bool TextFileSink::moveCutLineAside(const QString &path, const QByteArray &cutLine)
{
    // Kept whole in a file of its own before the log is cut back, so that nothing written is
    // ever lost, also when this fails half-way.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = QStringLiteral("%1.cut-%2").arg(path, stamp);
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = QStringLiteral("%1.cut-%2-%3").arg(path, stamp).arg(n);
    const bool kept = SafeFileWriter::write(
        aside, [&cutLine](QIODevice &file) { return file.write(cutLine) == cutLine.size(); });
    struct stat info;
    if (!kept || fstat(m_fd, &info) != 0 || info.st_size < cutLine.size() ||
        ::ftruncate(m_fd, info.st_size - cutLine.size()) != 0 || ::fdatasync(m_fd) != 0) {
        m_error = kept ? QStringLiteral("cannot write '%1': %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errno)))
                       : QStringLiteral("cannot write '%1', to keep the cut last line of '%2'")
                             .arg(aside, path);
        return false;
    }
    if (m_report)
        m_report(QStringLiteral("the last line of '%1' was cut off (the program that wrote it "
                                "died); it is kept in '%2', and logging goes on after the last "
                                "whole line")
                     .arg(path, aside));
    return true;
}

bool TextFileSink::openFile(const QString &path)
{
    m_fileName = path;
    m_size = 0;
    m_fileHasReading = false;
    m_created = false;
    m_files.append(shownName());
    bool empty = false;
    struct stat info;
    if (path.isEmpty()) {
        m_fd = STDOUT_FILENO;
        m_ownFd = false;
        // A terminal or a pipe is a new stream; a redirected file may already hold a log.
        m_stream = fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode);
        empty = m_stream || info.st_size == 0;
    } else {
        QByteArray cutLine;
        if (!m_overwrite && !checkContinuable(path, &cutLine))
            return false;
        const QByteArray name = QFile::encodeName(path);
        m_created = ::access(name.constData(), F_OK) != 0;
        // Without waiting: a FIFO that nobody reads fails at once (ENXIO).
        m_fd =
            ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
        if (m_fd < 0) {
            m_error = errno == ENXIO
                          ? QStringLiteral("cannot write '%1': no program is reading it").arg(path)
                          : QStringLiteral("cannot write '%1': %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            m_created = false;
            return false;
        }
        m_ownFd = true;
        // Written like standard output from here on: a slow reader slows the run.
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        if (!cutLine.isEmpty() && !moveCutLineAside(path, cutLine))
            return false;
        m_stream = fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode);
        empty = m_stream || info.st_size == 0;
        m_truncatePending = m_overwrite && !empty;
        if (!empty && !m_truncatePending)
            m_size = info.st_size;
    }
    m_headerPending = m_format == Csv && (empty || m_truncatePending);
    return true;
}

bool TextFileSink::startFile()
{
    // Held back until the first reading, so that a run that fails before it leaves the file as
    // it found it.
    if (m_truncatePending && ::ftruncate(m_fd, 0) != 0) {
        m_error = QStringLiteral("cannot write '%1': %2")
                      .arg(m_fileName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_truncatePending = false;
    if (m_headerPending && !writeAll(ReadingFormat::csvHeader()))
        return false;
    m_headerPending = false;
    return true;
}

bool TextFileSink::closeFile()
{
    const bool synced = sync();
    if (m_ownFd && m_fd >= 0) {
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!closed && synced) {
            m_error = QStringLiteral("cannot close '%1': %2")
                          .arg(m_fileName, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return synced;
}

bool TextFileSink::rotateFor(const Reading &reading, qint64 lineSize)
{
    QString next;
    if (m_rotation.kind == FileRotation::Daily) {
        const qint64 day = localDay(reading.msecsSinceEpoch, reading.utcOffsetSeconds);
        if (day == m_day)
            return true;
        m_day = day;
        next = taggedName(m_baseName, dayText(day));
    } else {
        // A file holds one reading at least, however small the limit.
        const qint64 headerSize = m_format == Csv ? ReadingFormat::csvHeader().size() : 0;
        if (m_size + lineSize <= m_rotation.bytes || m_size <= headerSize)
            return true;
        next = taggedName(m_baseName, QString::number(++m_counter));
    }
    // A file opened for a day that got no reading (the first reading was of another day) is
    // not left behind empty.
    const bool unused = m_created && !m_fileHasReading;
    const QString previous = m_fileName;
    if (!closeFile())
        return false;
    if (unused) {
        QFile::remove(previous);
        m_files.removeAll(previous);
    }
    return openFile(next);
}

bool TextFileSink::write(const Reading &reading)
{
    // clear() would give the reserved buffer back.
    m_line.resize(0);
    if (m_format == Csv) {
        ReadingFormat::appendCsv(&m_line, reading);
    } else {
        ReadingFormat::appendJson(&m_line, reading, m_jsonMembers);
        m_line.append('\n');
    }
    if (m_rotation.kind != FileRotation::None && !rotateFor(reading, m_line.size()))
        return false;
    if ((m_headerPending || m_truncatePending) && !startFile())
        return false;
    m_wroteReading = true;
    m_fileHasReading = true;
    if (!writeAll(m_line))
        return false;
    ++m_written;
    // A pipe or terminal has nothing more to make durable.
    if (m_stream)
        m_committed = m_written;
    return true;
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
            m_readerGone = error == EPIPE && m_stream;
            m_error = QStringLiteral("cannot write '%1': %2")
                          .arg(shownName(), QString::fromLocal8Bit(std::strerror(error)));
            return false;
        }
        data += written;
        left -= written;
        m_size += written;
    }
    return true;
}

void TextFileSink::dropPartialLine(qint64 written)
{
    // A full disk can take the first bytes of a line and refuse the rest; cutting them off
    // again keeps the file ending on a whole line.
    struct stat info;
    if (written > 0 && m_ownFd && !m_stream && fstat(m_fd, &info) == 0) {
        (void)::ftruncate(m_fd, info.st_size - written);
        m_size -= written;
    }
}

bool TextFileSink::sync()
{
    // Pipes and terminals cannot be synced; for them the write itself is all there is.
    if (m_fd >= 0 && ::fdatasync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        m_error = QStringLiteral("cannot sync '%1': %2")
                      .arg(m_fileName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_committed = m_written;
    return true;
}

bool TextFileSink::finish()
{
    const bool done = closeFile();
    if (!m_ownFd)
        m_fd = -1;
    return done;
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
