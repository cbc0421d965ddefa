// SPDX-License-Identifier: GPL-3.0-or-later
// Readings read back from the fields of a CSV record, a JSON object or a readings row, by name.
#pragma once

#include "Reading.h"

#include <QByteArray>
#include <QString>
#include <array>

class QJsonObject;

class ReadingParser
{
public:
    // The fields of a reading, in the order of ReadingFormat::fieldNames.
    static constexpr int fieldCount = 15;

    // The field a column, header or member name stands for; -1 for one this program does not
    // know (an id, a run, a sequence number), which is left aside.
    static int fieldOf(const QByteArray &name);

    // "2026-12-17T22:05:01.123+01:00", "...Z", with or without the fraction.
    static bool parseIsoTime(const char *text, int size, qint64 *msecsSinceEpoch,
                             int *utcOffsetSeconds);

    // The texts of one record, UTF-8, by field. A value may come as a number instead.
    struct Fields
    {
        std::array<const char *, fieldCount> data{};
        std::array<int, fieldCount> size{};
        std::array<bool, fieldCount> present{};
        bool valueIsNumber = false;
        double valueNumber = 0.0;

        void set(int field, const char *text, int length)
        {
            data[size_t(field)] = text;
            size[size_t(field)] = length;
            present[size_t(field)] = true;
        }
    };

    // A reading needs its time, function and text; the rest defaults. False for a record that
    // is not a reading (bad time, bad number, bad flag, a text that is not UTF-8).
    bool read(const Fields &fields, Reading *reading);
    // The same from the members of a JSON object, by name; other members are left aside. A
    // member of a reading's field that is neither text, flag, number value nor null makes it
    // not a reading.
    bool readJson(const QJsonObject &object, Reading *reading);
    // False when an object of the JSON text names a member twice. Qt's JSON reader keeps the
    // last of the two and leaks what the first held when that was an object or array, so
    // text from outside is checked before it is read; no reading names a member twice.
    static bool membersNamedOnce(const QByteArray &json);

    static bool validUtf8(const char *data, int size);

private:
    // A recording repeats its texts row after row: the last text of each field is kept and
    // shared, which saves a string per field and row.
    QString text(int field, const char *data, int size);

    std::array<QByteArray, fieldCount> m_lastBytes;
    std::array<QString, fieldCount> m_lastText;
    // A text of the record being read was not UTF-8.
    bool m_badText = false;
};
