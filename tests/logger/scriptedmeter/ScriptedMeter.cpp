// SPDX-License-Identifier: GPL-3.0-or-later
// A meter plug-in that plays a script of readings and device events, for the logger's tests.
#include "ScriptedMeter.h"

#include "DmmData.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <limits>

namespace {

double valueOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    const QString text = value.toString();
    if (text == QLatin1String("inf"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-inf"))
        return -std::numeric_limits<double>::infinity();
    return std::numeric_limits<double>::quiet_NaN();
}

} // namespace

ScriptedMeter::ScriptedMeter()
{
    const QString scriptFile = qEnvironmentVariable("DMM_SCRIPTED_METER");
    m_callsFile = scriptFile + QStringLiteral(".calls");
    QStringList names = {QStringLiteral("Scripted meter")};
    QFile file(scriptFile);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (entry.contains(QLatin1String("devices"))) {
                names.clear();
                for (const QJsonValue &name : entry.value(QLatin1String("devices")).toArray())
                    names.append(name.toString());
            } else if (!entry.isEmpty()) {
                m_script.append(entry);
            }
        }
    }
    for (const QString &name : names) {
        DeviceRecord record;
        record.index = quint32(m_devices.size());
        record.description = name;
        record.path = QStringLiteral("/dev/scripted%1").arg(record.index);
        // Any USB maker's ids: only the virtual meter has none.
        record.vendorId = 1;
        record.productId = 1;
        m_devices.push_back(record);
    }
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ScriptedMeter::step);
}

QList<DeviceHandle> ScriptedMeter::devices()
{
    QList<DeviceHandle> handles;
    if (m_present) {
        for (DeviceRecord &record : m_devices)
            handles.append(&record);
    }
    return handles;
}

bool ScriptedMeter::open(ISerialDevice *)
{
    if (!m_present || !m_selected) {
        emit message(QStringLiteral("No device is selected."));
        return false;
    }
    log(QStringLiteral("open %1").arg(m_selected->description));
    m_open = true;
    QMetaObject::invokeMethod(this, &ScriptedMeter::opened, Qt::QueuedConnection);
    if (!m_timer.isActive())
        m_timer.start(0);
    return true;
}

void ScriptedMeter::close()
{
    if (!m_open)
        return;
    log(QStringLiteral("close"));
    m_open = false;
    QMetaObject::invokeMethod(this, &ScriptedMeter::closed, Qt::QueuedConnection);
}

void ScriptedMeter::sendCommand(const QByteArray &command)
{
    log(QStringLiteral("command %1").arg(QString::fromLatin1(command.toHex())));
}

void ScriptedMeter::setSkipRepeat(bool skip)
{
    m_skipRepeat = skip;
    log(QStringLiteral("skipRepeat %1").arg(skip));
}

void ScriptedMeter::setSampleRate(int milliseconds)
{
    m_sampleRate = milliseconds;
    log(QStringLiteral("sampleRate %1").arg(milliseconds));
}

void ScriptedMeter::log(const QString &call)
{
    QFile file(m_callsFile);
    if (file.open(QIODevice::Append))
        file.write(call.toUtf8() + '\n');
}

void ScriptedMeter::step()
{
    int delay = 0;
    while (m_next < m_script.size() && delay == 0) {
        const QJsonObject entry = m_script.at(m_next);
        if (entry.contains(QLatin1String("reading"))) {
            // Readings wait for an open link, as a meter's would for a reader.
            if (!m_open)
                return;
            emitReading(entry.value(QLatin1String("reading")).toObject());
            delay = 1;
        } else if (entry.contains(QLatin1String("pause"))) {
            delay = entry.value(QLatin1String("pause")).toInt();
        } else if (entry.contains(QLatin1String("vanish"))) {
            m_present = false;
            emit usbRefreshed(0);
            if (m_open) {
                m_open = false;
                emit message(QStringLiteral("The meter was disconnected."));
                QMetaObject::invokeMethod(this, &ScriptedMeter::closed, Qt::QueuedConnection);
            }
        } else if (entry.contains(QLatin1String("return"))) {
            m_present = true;
            emit usbRefreshed(int(m_devices.size()));
        }
        ++m_next;
    }
    if (m_next < m_script.size())
        m_timer.start(delay);
}

const DmmMode *ScriptedMeter::modeOf(const QString &function)
{
    for (const auto &mode : m_modes) {
        if (mode->name() == function)
            return mode.get();
    }
    m_modes.push_back(std::make_unique<DmmMode>(quint64(m_modes.size() + 1) << 8, 1, function));
    return m_modes.back().get();
}

void ScriptedMeter::emitReading(const QJsonObject &fields)
{
    auto text = [&fields](const char *key, const char *fallback) {
        return fields.value(QLatin1String(key)).toString(QLatin1String(fallback));
    };
    auto flag = [&fields](const char *key) { return fields.value(QLatin1String(key)).toBool(); };
    auto *data = new DmmData(modeOf(text("function", "DC V")));
    const QDateTime now = QDateTime::currentDateTime();
    if (fields.contains(QLatin1String("time")))
        data->setDateTime(QDateTime::fromMSecsSinceEpoch(
            qint64(fields.value(QLatin1String("time")).toDouble()), Qt::OffsetFromUTC,
            fields.value(QLatin1String("offset")).toInt()));
    else
        data->setDateTime(now);
    data->setValue(valueOf(fields.value(QLatin1String("value"))));
    data->setValueText(text("text", "0.000"));
    data->setUnit(text("unit", "V"));
    data->setRange(text("range", "6V"));
    data->setFunction(text("function", "DC V"));
    data->setBottomFlag(text("bottom", ""));
    data->setBottomFlagAlt(text("bottom_alt", ""));
    data->setAcDc(text("coupling", "DC"));
    data->setHold(flag("hold"));
    data->setRelative(flag("relative"));
    data->setOverload(flag("overload"));
    data->setManualRange(flag("manual_range"));
    data->setLowBattery(flag("low_battery"));
    emit display(data);
}
