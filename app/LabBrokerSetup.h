// SPDX-License-Identifier: GPL-3.0-or-later
// The lab broker as the window keeps it: its settings, the password for the session or in the
// secret store, and the lab plug-ins told where to look.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class ILabBroker;
class LabBrokerGroup;
class QThread;
class QWidget;
class QXmlStreamWriter;

class LabBrokerSetup : public QObject
{
    Q_OBJECT

public:
    LabBrokerSetup(const QList<ILabBroker *> &brokers, QWidget *window);
    // Waits for a password lookup still under way.
    ~LabBrokerSetup() override;

    // An element of the settings file that belongs to the lab broker; true when it was one.
    bool readSetting(const QString &key, const QString &text);
    // Nothing for a lab without a broker, so the file stays as it was.
    void writeSettings(QXmlStreamWriter &xml) const;
    // Points the lab plug-ins at the stored broker, once a remembered password was looked up
    // off the window's thread.
    void start();
    void fill(LabBrokerGroup *group) const;
    // What the user accepted: the password stored or forgotten as asked, the plug-ins pointed
    // anew; whatever fails is told.
    void apply(const LabBrokerGroup *group);

signals:
    // The plug-ins were pointed at the broker (or at none).
    void brokerSet();

private slots:
    void tellRefused(const QString &reason);

private:
    void pointBrokers();

    QList<ILabBroker *> m_brokers;
    QWidget *m_window;
    QString m_url;
    QString m_user;
    QString m_caFile;
    bool m_remember = false;
    QByteArray m_password; // for this session
    QThread *m_lookup = nullptr;
};
