// SPDX-License-Identifier: GPL-3.0-or-later
// The recording reader under arbitrary database files: the input is written to a file and
// opened as a journal or a logger's database would be.
#include "RecordingReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("input.db"));
    QFile::remove(fileName + QStringLiteral("-wal"));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    // Fuzzed bytes after a real header, so that the database library looks further.
    static const char header[] = "SQLite format 3";
    file.write(header, sizeof header);
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    LoadedRecording recording;
    const RecordingReader::Result result = RecordingReader().read(fileName, &recording);
    if ((result == RecordingReader::Result::Read) == recording.readings.empty())
        std::abort();
    return 0;
}
