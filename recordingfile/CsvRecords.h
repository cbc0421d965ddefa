// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of a CSV file grouped into records, and a record split into its fields.
#pragma once

#include <QByteArray>
#include <functional>
#include <vector>

// Groups the lines of a CSV file into records. The logger writes a record a line; a text with a
// line end in it is quoted and goes on on the next lines. A quote that does not close within a
// few lines, or lines joined that make no reading, make the first line bad on its own, and the
// lines after it are read again as lines of their own.
class CsvRecords
{
public:
    enum class Parse { Good, Bad, Open };

    // One CSV record (RFC 4180 quoting) from text, a line or lines joined. Unquoted fields
    // point into text; quoted ones are unescaped into copies. Bad for text after a closing
    // quote, Open when the text ends inside a quoted field.
    static Parse parse(const QByteArray &record, std::vector<QByteArray> *fields);

    // take(fields) reads the fields of a record and says whether they were a reading; bad is
    // counted up for each line that is not.
    explicit CsvRecords(std::function<bool(const std::vector<QByteArray> &fields)> take);

    void feed(const QByteArray &line, int *bad);
    // Lines wait for a quote to close: a blank one may be part of the text.
    bool waiting() const { return !m_pending.empty(); }
    // At the end of the file: what waits for a closing quote is read line by line.
    void finish(int *bad);

private:
    static constexpr size_t maxLines = 4;

    void giveUpFirst(int *bad);

    std::function<bool(const std::vector<QByteArray> &)> m_take;
    std::vector<QByteArray> m_pending;
    // Kept for their room.
    std::vector<QByteArray> m_fields;
};
