// SPDX-License-Identifier: GPL-3.0-or-later
// Streaming reader of the settings file options.xml.
#include "SettingsReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool userFileOnly = false;

QString besidePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml");
}
} // namespace

QString SettingsReader::filePath()
{
    if (!userFileOnly && QFileInfo(QCoreApplication::applicationDirPath()).isWritable())
        return besidePath();
    // Named after the program, not after the running executable (which may be a test or
    // a renamed copy), so the path never depends on how the program was started.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/DV215340/options.xml");
}

void SettingsReader::useUserFileOnly()
{
    userFileOnly = true;
}

void SettingsReader::read(QIODevice *device, const Taker &take)
{
    QXmlStreamReader reader(device);
    QString key;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (reader.name() != QLatin1String("options"))
                key = reader.name().toString();
            break;
        case QXmlStreamReader::Characters:
            if (!key.isEmpty() && !reader.isWhitespace() && !take(key, reader.text().toString()))
                key.clear();
            break;
        default:
            break;
        }
    }
}

void SettingsReader::readFile(const Taker &take)
{
    QString fileName = filePath();
    if (!userFileOnly && !QFileInfo::exists(fileName))
        fileName = besidePath();
    // A FIFO or a device in its place is no settings file: opening a FIFO would wait for a
    // writer, and a device may never end. Looked at once opened, without waiting, so that
    // what is read is what was looked at.
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info;
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    read(&file, take);
}

int SettingsReader::toInt(const QString &text)
{
    return text.toInt(nullptr, 10);
}

QString readLanguage()
{
    QString language;
    SettingsReader::readFile([&language](const QString &key, const QString &text) {
        if (key != QLatin1String("Language"))
            return false;
        language = text;
        return true;
    });
    return language;
}
