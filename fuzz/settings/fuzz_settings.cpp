// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes into the settings reader: it must end, without a crash, for any input.
#include "SettingsReader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    SettingsReader::read(&buffer, [](const QString &key, const QString &text) {
        if (key == QLatin1String("Geometry") || key == QLatin1String("State"))
            (void)QByteArray::fromHex(text.toLatin1());
        else
            (void)SettingsReader::toInt(text);
        // Language keeps its key, as the start-up language lookup does.
        return key == QLatin1String("Language");
    });
    return 0;
}
