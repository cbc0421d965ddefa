// SPDX-License-Identifier: GPL-3.0-or-later
// The meters of a lab broker offered through the meter interfaces, and the broker's address.
#include "LabMeter.h"

#include "MqttClient.h"
#include "OptionValues.h"

#include <QCoreApplication>
#include <QUuid>

// Ties one broker client to the list of meters and to the link that follows the selected one.
// setBroker() has to succeed first; the list then fills as messages arrive, a handle from it is
// selected, and open() sets the link on that meter. The link borrows the client by plain pointer,
// so it is closed before the client goes. LabPort stands before LabDriver among the bases, so the
// device list already exists when the link connects to it here.
LabMeter::LabMeter() : LabDriver(&deviceList()) {}

// m_client is destroyed before the base that holds the link, and closing the link still
// unsubscribes through the client.
LabMeter::~LabMeter()
{
    link().close();
}

// Returns an empty string on success and the reason otherwise. The former broker is dropped before
// the new address is checked, so a failure leaves none; an empty address does so on purpose.
QString LabMeter::setBroker(const QString &url, const QString &user, const QString &caFile,
                            const QByteArray &password)
{
    link().close();
    deviceList().clear();
    m_client.reset();
    m_prefix.clear();
    if (url.trimmed().isEmpty())
        return QString();
    MqttUrl address;
    QString reason;
    if (!OptionValues::parseMqttUrl(url.trimmed(), &address, &reason))
        return reason;
    // A user given both in the address and separately is accepted only if the two agree.
    if (!user.isEmpty()) {
        if (!address.user.isEmpty() && address.user != user)
            return QCoreApplication::translate("LabMeter",
                                               "The address names another user than '%1'.")
                .arg(user);
        address.user = user;
    }
    if (!caFile.isEmpty() && !address.tls)
        return QCoreApplication::translate("LabMeter", "A CA file needs an mqtts:// address.");
    // A session of its own that the broker keeps while the connection is away, so that the
    // readings of that time still arrive; new for every program run.
    const QByteArray clientId =
        "dv215340-window-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).left(18);
    m_client = std::make_unique<MqttClient>(address, clientId);
    m_client->setPassword(password);
    m_client->setTlsFiles(caFile, QString(), QString());
    m_prefix = address.prefix.toUtf8();
    for (const QByteArray &filter : LabDevices::filters(m_prefix))
        m_client->subscribe(filter);
    MqttClient *client = m_client.get();
    QObject::connect(client, &MqttClient::messageReceived, &link(),
                     [this](const QByteArray &topic, const QByteArray &payload) {
                         // The list goes first: a status updates the meter and reaches the link
                         // through changed() before the link sees the message itself.
                         deviceList().take(m_prefix, topic, payload);
                         link().take(topic, payload);
                     });
    QObject::connect(client, &MqttClient::connected, &link(), [this] { link().brokerChanged(); });
    QObject::connect(client, &MqttClient::lost, &link(), [this] { link().brokerChanged(); });
    QObject::connect(client, &MqttClient::refused, &link(), [this](const QString &why) {
        emit link().message(why);
        emit deviceList().refused(why);
        link().brokerChanged();
    });
    if (!client->open()) {
        // Copied out first, since the reset destroys the client that holds the text.
        const QString error = client->error();
        m_client.reset();
        return error;
    }
    return QString();
}

// True means that the link now follows the meter, not that it is online: opened() tells that,
// perhaps later.
bool LabMeter::open(ISerialDevice *)
{
    const QByteArray base = deviceList().baseOf(selected());
    // Both tests are needed: a handle selected under a former broker still has a base after
    // clear(), though there may be no client.
    if (!m_client || base.isEmpty()) {
        emit link().message(
            QCoreApplication::translate("LabMeter", "No such meter on the broker."));
        return false;
    }
    link().open(m_client.get(), base);
    return true;
}
