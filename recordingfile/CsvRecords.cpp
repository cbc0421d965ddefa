// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of a CSV file grouped into records, and a record split into its fields.
#include "CsvRecords.h"

#include <utility>

// Turns lines into records and hands their fields to m_take. feed() parses a line alone; one that
// ends inside a quote waits in m_pending and is parsed again, joined with each line that follows.
// If that fails, giveUpFirst() counts the first line as bad and feeds the others afresh. Fields
// may point into the text parsed, so m_take must copy what it keeps. finish() has to follow the
// last line.
CsvRecords::Parse CsvRecords::parse(const QByteArray &record, std::vector<QByteArray> *fields)
{
    // The fields of the record before are used again: a field that points into the text then
    // costs no allocation.
    size_t count = 0;
    auto next = [&]() -> QByteArray & {
        if (count == fields->size())
            fields->emplace_back();
        return (*fields)[count++];
    };
    const char *text = record.constData();
    int size = record.size();
    if (size > 0 && text[size - 1] == '\r')
        --size;
    int i = 0;
    while (true) {
        if (i < size && text[i] == '"') {
            QByteArray field;
            ++i;
            bool closed = false;
            while (i < size) {
                if (text[i] == '"') {
                    // A doubled quote stands for one: "a""b" reads as a"b.
                    if (i + 1 < size && text[i + 1] == '"') {
                        field.append('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field.append(text[i++]);
            }
            if (!closed || (i < size && text[i] != ',')) {
                fields->resize(count);
                return closed ? Parse::Bad : Parse::Open;
            }
            next() = field;
        } else {
            const int start = i;
            while (i < size && text[i] != ',')
                ++i;
            next().setRawData(text + start, uint(i - start));
        }
        // Tested before the comma is skipped, so "a," goes round once more and gives two fields,
        // the second empty.
        if (i >= size) {
            fields->resize(count);
            return Parse::Good;
        }
        ++i; // the comma
    }
}

CsvRecords::CsvRecords(std::function<bool(const std::vector<QByteArray> &fields)> take)
    : m_take(std::move(take))
{
}

void CsvRecords::feed(const QByteArray &line, int *bad)
{
    if (m_pending.empty()) {
        const Parse parsed = parse(line, &m_fields);
        // A deep copy, since the caller's line may only point into a buffer that is reused.
        if (parsed == Parse::Open)
            m_pending.emplace_back(line.constData(), line.size());
        else if (parsed == Parse::Bad || !m_take(m_fields))
            ++*bad;
        return;
    }
    m_pending.emplace_back(line.constData(), line.size());
    QByteArray joined = m_pending.front();
    for (size_t i = 1; i < m_pending.size(); ++i)
        joined += '\n' + m_pending[i];
    const Parse parsed = parse(joined, &m_fields);
    // Still open at the fourth line means giving up.
    if (parsed == Parse::Open && m_pending.size() < maxLines)
        return;
    if (parsed == Parse::Good && m_take(m_fields)) {
        m_pending.clear();
        return;
    }
    giveUpFirst(bad);
}

void CsvRecords::finish(int *bad)
{
    while (!m_pending.empty())
        giveUpFirst(bad);
}

void CsvRecords::giveUpFirst(int *bad)
{
    ++*bad;
    // Copied out first, because feed() fills m_pending itself. Each round has one line fewer, so
    // the recursion ends.
    std::vector<QByteArray> rest(m_pending.begin() + 1, m_pending.end());
    m_pending.clear();
    for (const QByteArray &line : rest)
        feed(line, bad);
}
