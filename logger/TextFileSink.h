// SPDX-License-Identifier: GPL-3.0-or-later
// CSV or JSON Lines, a reading at a time, to a file that is appended to or to standard output.
#pragma once

#include "ReadingSink.h"

#include <QByteArray>

class TextFileSink : public ReadingSink
{
public:
    enum Format { Csv, JsonLines };

    explicit TextFileSink(Format format);
    ~TextFileSink() override;
    TextFileSink(const TextFileSink &) = delete;
    TextFileSink &operator=(const TextFileSink &) = delete;

    // An empty name is standard output. A file is created when missing; the CSV header goes
    // only into a new or empty file.
    bool open(const QString &fileName);
    bool write(const Reading &reading) override;
    bool sync() override;
    bool finish() override;
    void discard() override;

private:
    bool writeAll(const QByteArray &bytes);
    void dropPartialLine(qint64 written);

    Format m_format;
    int m_fd = -1;
    bool m_ownFd = false;
    bool m_created = false;
    bool m_wroteReading = false;
    QString m_fileName;
    QByteArray m_line; // reused, so a reading costs no allocation of its own
};
