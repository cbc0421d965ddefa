// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of a text, read in chunks: memory stays bounded whatever the size of the file.
#pragma once

#include <QByteArray>

class QIODevice;

class LineReader
{
public:
    // A line longer than this is no record of a reading; it is skipped without being held
    // whole.
    static constexpr int longestLine = 1 << 20;

    explicit LineReader(QIODevice *device) : m_device(device) {}

    // The next line without its line feed, valid until the next call; false at the end. A line
    // longer than longestLine comes back empty with tooLong set.
    bool next(QByteArray *line, bool *tooLong);
    // Bytes read so far.
    qint64 position() const { return m_consumed; }
    bool failed() const { return m_failed; }

private:
    static constexpr qint64 chunkBytes = 4 << 20;

    void take(QByteArray *line, int end, int next, bool *tooLong);
    void fill();

    QIODevice *m_device;
    QByteArray m_buffer;
    int m_pos = 0;
    qint64 m_consumed = 0;
    bool m_atEnd = false;
    bool m_failed = false;
    bool m_skipping = false;
};
