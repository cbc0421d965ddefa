// SPDX-License-Identifier: GPL-3.0-or-later
// The meter's commands from the broker (--accept-commands): taken from PREFIX/<device>/command,
// answered on PREFIX/<device>/command/result.
#include "MqttCommandInbox.h"

#include "LabMessage.h"
#include "MeterCommand.h"
#include "MqttSink.h"

namespace {

// A command name is short; anything longer is not one and is not echoed back whole.
constexpr int MaxEchoed = 64;

} // namespace

MqttCommandInbox::MqttCommandInbox(const MqttUrl &url, const QString &device, QObject *parent)
    : QObject(parent), m_client(url)
{
    const QByteArray base = url.prefix.toUtf8() + '/' + MqttSink::topicLevel(device).toUtf8();
    m_commandTopic = base + '/' + LabMessage::commandLevel;
    m_resultTopic = base + '/' + LabMessage::commandResultLevel;
    m_client.subscribe(m_commandTopic);
    connect(&m_client, &MqttClient::messageReceived, this,
            [this](const QByteArray &topic, const QByteArray &payload, bool retained) {
                // A command left retained on the topic would be carried out again at every
                // start.
                if (!retained)
                    take(topic, payload);
            });
}

bool MqttCommandInbox::open()
{
    return m_client.open();
}

void MqttCommandInbox::answer(const QString &command, const QString &result)
{
    m_client.publish(m_resultTopic, LabMessage::commandResult(command, result));
}

void MqttCommandInbox::take(const QByteArray &topic, const QByteArray &payload)
{
    if (topic != m_commandTopic)
        return;
    const QString name = QString::fromUtf8(payload.left(MaxEchoed)).trimmed();
    MeterCommand::Code code;
    if (!MeterCommand::fromName(name, &code)) {
        answer(name, QStringLiteral("refused: not one of the meter's commands"));
        return;
    }
    emit commandReceived(quint8(code), name);
}
