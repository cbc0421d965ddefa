// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings file holds for the window: its layout, the language, the meter's sampling
// options, the lab broker's settings and the choice of milliseconds.
#include "WindowSettings.h"

#include "IMyDmm.h"
#include "LabBrokerSetup.h"
#include "MillisecondsDisplay.h"
#include "SafeFileWriter.h"
#include "ScreenFit.h"
#include "SettingsReader.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QXmlStreamWriter>

namespace {

// read() takes a switch back as a number and tests it against 0, so the stored text has to be a
// digit, not a word.
QString boolText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Handles one key at a time, in the order of the file. The broker is offered a key before myDmm is
// tested, so its settings are read even when there is no meter; moving the null test up would lose
// them.
void WindowSettings::read(bool &fixedLanguage, QString &language, IMyDmm *myDmm,
                          LabBrokerSetup &labBroker)
{
    SettingsReader::readFile([&](const QString &key, const QString &text) {
        const int number = SettingsReader::toInt(text);
        if (key == QLatin1String("FixedLanguage"))
            fixedLanguage = number != 0;
        else if (key == QLatin1String("Language"))
            language = text;
        else if (labBroker.readSetting(key, text))
            return false;
        else if (!myDmm)
            return false;
        else if (key == QLatin1String("SamplePoints"))
            myDmm->setSamplePoints(number);
        else if (key == QLatin1String("Infinite"))
            myDmm->setInfinite(number != 0);
        else if (key == QLatin1String("SampleRate"))
            myDmm->setSampleRate(number);
        else if (key == QLatin1String("SkipRepeat"))
            myDmm->setSkipRepeat(number != 0);
        return false;
    });
}

// Builds the file from the present state of the objects passed in. The element names must match
// the keys compared in read() and restoreLayout(), since a name changed on one side only is passed
// over without an error.
bool WindowSettings::write(const QMainWindow &window, const Values &values, const IMyDmm *myDmm,
                           const LabBrokerSetup &labBroker, const MillisecondsDisplay &milliseconds)
{
    const QString fileName = SettingsReader::filePath();
    // The per-user folder may not exist yet; the application directory always does.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // The lambda holds references to the parameters, so it must run before this function returns.
    const auto produce = [&](QIODevice &file) {
        QXmlStreamWriter xml(&file);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("options"));
        // The geometry is binary, which XML text cannot carry, so each byte becomes two hex
        // digits: the bytes 1 and 217 are stored as "01d9", and fromHex() turns them back.
        xml.writeTextElement(QStringLiteral("Geometry"),
                             QString::fromLatin1(window.saveGeometry().toHex()));
        // The 0 is the layout version. restoreState() refuses a state saved under another number,
        // so both calls must change together.
        xml.writeTextElement(QStringLiteral("State"),
                             QString::fromLatin1(window.saveState(0).toHex()));
        xml.writeTextElement(QStringLiteral("FixedLanguage"), boolText(values.fixedLanguage));
        xml.writeTextElement(QStringLiteral("Language"), values.language);
        xml.writeTextElement(QStringLiteral("Model"), values.model);
        xml.writeTextElement(QStringLiteral("Version"), values.version);
        // Without a meter these four elements are left out, and a later read() then leaves the
        // sampling options alone.
        if (myDmm) {
            xml.writeTextElement(QStringLiteral("SamplePoints"),
                                 QString::number(myDmm->samplePoints()));
            xml.writeTextElement(QStringLiteral("Infinite"), boolText(myDmm->infinite()));
            xml.writeTextElement(QStringLiteral("SampleRate"),
                                 QString::number(myDmm->sampleRate()));
            xml.writeTextElement(QStringLiteral("SkipRepeat"), boolText(myDmm->skipRepeat()));
        }
        labBroker.writeSettings(xml);
        milliseconds.writeSettings(xml);
        xml.writeEndElement();
        xml.writeEndDocument();
        // The stream writer remembers a failed write, so one test at the end covers all elements.
        return !xml.hasError();
    };
    return SafeFileWriter::write(fileName, produce);
}

// Docks and toolbars are matched by object name, so they must exist before this call.
void WindowSettings::restoreLayout(QMainWindow &window)
{
    SettingsReader::readFile([&window](const QString &key, const QString &text) {
        // Data the toolkit rejects leaves the window as it was.
        if (key == QLatin1String("Geometry"))
            window.restoreGeometry(QByteArray::fromHex(text.toLatin1()));
        else if (key == QLatin1String("State"))
            window.restoreState(QByteArray::fromHex(text.toLatin1()), 0);
        return false;
    });
    // Comes last because the restored geometry may lie outside the present screen.
    ScreenFit::keepOnScreen(&window);
}
