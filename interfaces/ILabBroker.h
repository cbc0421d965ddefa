// SPDX-License-Identifier: GPL-3.0-or-later
// The broker a meter plug-in takes its devices from, for plug-ins that offer the meters of a
// lab rather than those on the computer's own USB.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtPlugin>

// The driver object of such a plug-in (IDmm::object) also emits "commandsAccepted(bool)": whether
// the open meter carries out commands at all.
class ILabBroker
{
public:
    virtual ~ILabBroker() = default;

    // mqtt://[USER@]HOST[:PORT]/PREFIX or mqtts://...; an empty url: no lab broker. caFile empty
    // trusts the system's authorities. Returns an empty string, or why the broker cannot be
    // used.
    virtual QString setBroker(const QString &url, const QString &user, const QString &caFile,
                              const QByteArray &password) = 0;
    // Emits "refused(QString)" when the broker refuses the login or its certificate for good.
    virtual QObject *brokerObject() = 0;
};

#define ILabBroker_iid "com.davrin.ILabBroker"
Q_DECLARE_INTERFACE(ILabBroker, ILabBroker_iid)
