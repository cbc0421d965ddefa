// Streaming reader of the settings file options.xml.
#include "SettingsReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

QString SettingsReader::filePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml");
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
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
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
