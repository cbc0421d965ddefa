// SPDX-License-Identifier: GPL-3.0-or-later
// Text forms of a reading: ISO 8601 time, RFC 4180 CSV lines and JSON objects.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct Reading;
struct RunInfo;

namespace ReadingFormat {

// Field names, in the order of the CSV columns and the JSON members.
extern const char *const fieldNames[15];

// "2026-12-17T22:05:01.123+01:00"; an offset of 0 is written "+00:00".
void appendIsoTime(QByteArray *out, qint64 msecsSinceEpoch, int utcOffsetSeconds);
// The shortest text that reads back as the same double; nothing for a non-finite value.
void appendNumber(QByteArray *out, double value);
// The header line, ended by CR LF.
QByteArray csvHeader();
// One record ended by CR LF; a non-finite value is an empty field.
void appendCsv(QByteArray *out, const Reading &reading);
// One object without a line end; a non-finite value is null. extraMembers, e.g. from
// appendJsonMember() or runMembers(), are put before the closing brace as they are.
void appendJson(QByteArray *out, const Reading &reading, const QByteArray &extraMembers = {});
// ,"name":"text" or ,"name":number, for appendJson's extra members.
void appendJsonMember(QByteArray *out, const char *name, const QString &text);
void appendJsonMember(QByteArray *out, const char *name, qint64 number);
// The members that name a run: ,"run_id":"…","device":"…".
QByteArray runMembers(const RunInfo &run);

} // namespace ReadingFormat
