// SPDX-License-Identifier: GPL-3.0-or-later
// The meter's commands from the broker (--accept-commands): taken from PREFIX/<device>/command,
// answered on PREFIX/<device>/command/result.
#pragma once

#include "MqttClient.h"

#include <QObject>

class MqttCommandInbox : public QObject
{
    Q_OBJECT

public:
    // device: the device's description, as the readings' topics name it.
    MqttCommandInbox(const MqttUrl &url, const QString &device, QObject *parent = nullptr);

    MqttClient &client() { return m_client; }
    bool open();
    QString error() const { return m_client.error(); }
    // Publishes what was done with a command the inbox handed on.
    void answer(const QString &command, const QString &result);

signals:
    // One of the meter's own commands, by its code and its name ("hold").
    void commandReceived(quint8 code, const QString &name);

private:
    void take(const QByteArray &topic, const QByteArray &payload);

    MqttClient m_client;
    QByteArray m_commandTopic;
    QByteArray m_resultTopic;
};
