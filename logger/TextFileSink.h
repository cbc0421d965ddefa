// SPDX-License-Identifier: GPL-3.0-or-later
// CSV or JSON Lines, a reading at a time, to files that are appended to or to standard output.
#pragma once

#include "ReadingSink.h"

#include <QByteArray>
#include <QStringList>
#include <functional>

// When a text log moves on to a new file: never, at the readings' local midnight, or before a
// file would grow past a size.
struct FileRotation
{
    enum Kind { None, Daily, Size };
    Kind kind = None;
    qint64 bytes = 0;
};

class TextFileSink : public ReadingSink
{
public:
    enum Format { Csv, JsonLines };

    // jsonMembers go at the end of every JSON object (see ReadingFormat::appendJson).
    explicit TextFileSink(Format format, const QByteArray &jsonMembers = {});
    ~TextFileSink() override;
    TextFileSink(const TextFileSink &) = delete;
    TextFileSink &operator=(const TextFileSink &) = delete;

    // An empty name is standard output. A file is created when missing; one that holds
    // something is continued only when it is of the same format (CSV with the same header,
    // JSON objects with the same members), and is left untouched otherwise. A last line cut
    // off by a crash is moved into "NAME.cut-<UTC time>", byte for byte, and the file is
    // continued after its last whole line. overwrite starts it afresh. A FIFO, a pipe or a
    // device is written like standard output: never read, and never waited for while opening
    // (a FIFO without a reader fails at once). With rotation the name gets the date
    // ("log-2026-12-18.csv") or a counter ("log-3.csv") before its extension.
    bool open(const QString &fileName, bool overwrite = false,
              FileRotation rotation = FileRotation());
    bool write(const Reading &reading) override;
    bool sync() override;
    bool finish() override;
    void discard() override;

    // Lines that tell of a repaired file, e.g. a cut line moved aside.
    void setReporter(std::function<void(const QString &)> report) { m_report = std::move(report); }
    // The reader of standard output or of a FIFO went away; nothing more can be written there.
    bool readerGone() const { return m_readerGone; }
    // The files written to, in order; "standard output" for it.
    QStringList files() const { return m_files; }

    // "log.csv" with tag "3" is "log-3.csv"; a name without an extension gets "-3" at its end.
    static QString taggedName(const QString &fileName, const QString &tag);

private:
    bool openFile(const QString &path);
    bool startFile();
    bool rotateFor(const Reading &reading, qint64 lineSize);
    // False when the file must not be continued; a cut last line is returned in cutLine.
    bool checkContinuable(const QString &path, QByteArray *cutLine);
    bool moveCutLineAside(const QString &path, const QByteArray &cutLine);
    bool writeAll(const QByteArray &bytes);
    void dropPartialLine(qint64 written);
    bool closeFile();
    QString shownName() const;

    Format m_format;
    QByteArray m_jsonMembers;
    FileRotation m_rotation;
    bool m_overwrite = false;
    QString m_baseName;
    QString m_fileName;
    int m_fd = -1;
    bool m_ownFd = false;
    bool m_stream = false; // a pipe, FIFO, socket or device: nothing to check, sync or cut
    bool m_created = false;
    bool m_wroteReading = false;
    bool m_fileHasReading = false; // the current file got a reading in this run
    bool m_readerGone = false;
    bool m_truncatePending = false; // --overwrite: emptied at the first reading
    bool m_headerPending = false;
    qint64 m_size = 0;    // bytes in the current file
    qint64 m_day = 0;     // daily rotation: the local day of the current file
    int m_counter = 0;    // size rotation: the current file's number
    qint64 m_written = 0; // readings written whole, in every file of the run
    QStringList m_files;
    QByteArray m_line; // reused, so a reading costs no allocation of its own
    std::function<void(const QString &)> m_report;
};
