// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of a text, read in chunks: memory stays bounded whatever the size of the file.
#include "LineReader.h"

#include <QIODevice>

bool LineReader::next(QByteArray *line, bool *tooLong)
{
    *tooLong = false;
    while (true) {
        const int end = m_buffer.indexOf('\n', m_pos);
        if (end >= 0) {
            take(line, end, end + 1, tooLong);
            return true;
        }
        if (m_buffer.size() - m_pos > longestLine) {
            m_skipping = true;
            m_consumed += m_buffer.size() - m_pos;
            m_pos = m_buffer.size();
        }
        if (m_atEnd) {
            if (m_pos == m_buffer.size() && !m_skipping)
                return false;
            take(line, m_buffer.size(), m_buffer.size(), tooLong);
            return true;
        }
        fill();
    }
}

void LineReader::take(QByteArray *line, int end, int next, bool *tooLong)
{
    *tooLong = m_skipping;
    *line = m_skipping ? QByteArray()
                       : QByteArray::fromRawData(m_buffer.constData() + m_pos, end - m_pos);
    m_skipping = false;
    m_consumed += next - m_pos;
    m_pos = next;
}

void LineReader::fill()
{
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    const int kept = m_buffer.size();
    // No more room than the rest of a file or a text in memory needs; a pipe may bring a chunk.
    const qint64 want = m_device->isSequential()
                            ? chunkBytes
                            : qBound<qint64>(1, m_device->size() - m_device->pos(), chunkBytes);
    m_buffer.resize(kept + int(want));
    const qint64 got = m_device->read(m_buffer.data() + kept, want);
    m_buffer.resize(kept + int(qMax<qint64>(got, 0)));
    if (got <= 0) {
        m_atEnd = true;
        m_failed = got < 0;
    }
}
