// SPDX-License-Identifier: GPL-3.0-or-later
// The lab broker as the window keeps it: its settings, the password for the session or in the
// secret store, and the lab plug-ins told where to look.
#include "LabBrokerSetup.h"

#include "ILabBroker.h"
#include "LabBrokerGroup.h"
#include "LabBrokerSecret.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QXmlStreamWriter>

namespace {

// Holds the lab broker's address, user, CA file and password for the window and hands them to the
// lab plug-ins. The settings file supplies all but the password through readSetting(); start()
// then fetches a remembered password in a thread of its own before pointBrokers() passes the four
// values on. Later changes come from the options dialog: fill() shows the current state, apply()
// compares it with the fields, updates the secret store and points the plug-ins again. The keys
// below name the elements of the settings file, so renaming one loses the value saved under it.
const QLatin1String urlKey("LabBrokerUrl");
const QLatin1String userKey("LabBrokerUser");
const QLatin1String caFileKey("LabBrokerCaFile");
const QLatin1String rememberKey("LabBrokerRememberPassword");

} // namespace

LabBrokerSetup::LabBrokerSetup(const QList<ILabBroker *> &brokers, QWidget *window)
    : QObject(window), m_brokers(brokers), m_window(window)
{
    // The signal is connected by its text, since brokerObject() stands in for the interface as a
    // QObject; a misspelt signature shows up only at run time.
    for (ILabBroker *broker : brokers)
        connect(broker->brokerObject(), SIGNAL(refused(QString)), this, SLOT(tellRefused(QString)));
}

void LabBrokerSetup::tellRefused(const QString &reason)
{
    QMessageBox::warning(m_window, QString(),
                         tr("The lab broker refused the connection: %1").arg(reason),
                         QMessageBox::Ok);
}

LabBrokerSetup::~LabBrokerSetup()
{
    // The thread has no parent and is deleted here. It must have ended first, as destroying a
    // running QThread aborts the program.
    if (m_lookup) {
        m_lookup->wait();
        delete m_lookup;
    }
}

// Takes one element at a time, in whatever order the file has them. Only "1" turns remembering on;
// any other text turns it off.
bool LabBrokerSetup::readSetting(const QString &key, const QString &text)
{
    if (key == urlKey)
        m_url = text.trimmed();
    else if (key == userKey)
        m_user = text;
    else if (key == caFileKey)
        m_caFile = text;
    else if (key == rememberKey)
        m_remember = text.trimmed() == QLatin1String("1");
    else
        return false;
    return true;
}

void LabBrokerSetup::writeSettings(QXmlStreamWriter &xml) const
{
    // The address decides whether there is a broker at all: without one, a user or CA file still
    // held is not written either.
    if (m_url.isEmpty())
        return;
    xml.writeTextElement(urlKey, m_url);
    if (!m_user.isEmpty())
        xml.writeTextElement(userKey, m_user);
    if (!m_caFile.isEmpty())
        xml.writeTextElement(caFileKey, m_caFile);
    xml.writeTextElement(rememberKey, m_remember ? QStringLiteral("1") : QStringLiteral("0"));
}

// Meant to run after the settings were read. m_lookup stays set once its thread has finished, so a
// later call does not start a second lookup.
void LabBrokerSetup::start()
{
    if (m_url.isEmpty() || m_brokers.isEmpty() || m_lookup)
        return;
    // Without remembering or without a user there is nothing to look up, and the plug-ins are
    // pointed at once.
    if (!m_remember || m_user.isEmpty()) {
        pointBrokers();
        return;
    }
    // The secret service may take its time to answer, or to be found missing.
    const QString url = m_url;
    // The thread works on copies, so it does not read members that the window may be changing.
    const QString user = m_user;
    QPointer<LabBrokerSetup> self(this);
    m_lookup = QThread::create([self, url, user] {
        QByteArray password;
        QString error;
        // The result is not looked at: after a failed lookup the password is empty and the
        // plug-ins are pointed all the same.
        LabBrokerSecret::lookup(url, user, &password, &error);
        // The thread is waited for by the destructor, so the object is alive here.
        QMetaObject::invokeMethod(
            self.data(),
            [self, password] {
                if (!self)
                    return;
                // Queued to run in this object's thread, because pointBrokers() may open a message
                // box, which belongs to the window's thread.
                self->m_password = password;
                self->pointBrokers();
            },
            Qt::QueuedConnection);
    });
    m_lookup->start();
}

void LabBrokerSetup::pointBrokers()
{
    QString reason;
    // All plug-ins are pointed even when one objects; the first reason is kept, so the user sees
    // one message instead of one per plug-in.
    for (ILabBroker *broker : qAsConst(m_brokers)) {
        const QString why = broker->setBroker(m_url, m_user, m_caFile, m_password);
        if (reason.isEmpty())
            reason = why;
    }
    // Emitted before the warning, which blocks until the user closes it.
    emit brokerSet();
    if (!reason.isEmpty())
        QMessageBox::warning(m_window, QString(),
                             tr("The lab broker cannot be used: %1").arg(reason), QMessageBox::Ok);
}

void LabBrokerSetup::fill(LabBrokerGroup *group) const
{
    group->edtUrl->setText(m_url);
    group->edtUser->setText(m_user);
    group->edtCaFile->setText(m_caFile);
    // The field starts empty, which apply() reads as no new password.
    group->edtPassword->clear();
    group->chkRememberPassword->setChecked(m_remember);
}

void LabBrokerSetup::apply(const LabBrokerGroup *group)
{
    const QString url = group->edtUrl->text().trimmed();
    const QString user = group->edtUser->text();
    const QString caFile = group->edtCaFile->text().trimmed();
    const bool remember = group->chkRememberPassword->isChecked();
    const QByteArray typed = group->edtPassword->text().toUtf8();
    const bool changed = url != m_url || user != m_user || caFile != m_caFile ||
                         remember != m_remember || !typed.isEmpty();
    if (!changed)
        return;
    QString error;
    // A password kept for the old broker or user is not the new one's.
    if (m_remember && (!remember || url != m_url || user != m_user))
        LabBrokerSecret::clear(m_url, m_user, &error);
    // A typed password wins. With nothing typed, the session's password survives a changed CA file
    // but not a changed address or user, as it belonged to the old login.
    if (!typed.isEmpty())
        m_password = typed;
    else if (url != m_url || user != m_user)
        m_password.clear();
    // The members change only now, because the steps above need the old address and user to find
    // the old entry and to compare.
    m_url = url;
    m_user = user;
    m_caFile = caFile;
    m_remember = remember;
    // Ticking the box without typing stores the password already held for the session; an empty
    // one is not stored.
    if (remember && !m_password.isEmpty() && !m_url.isEmpty() &&
        !LabBrokerSecret::store(m_url, m_user, m_password, &error)) {
        // Not remembered after all: the next start asks for the password again.
        m_remember = false;
        QMessageBox::information(m_window, QString(),
                                 tr("The password cannot be kept in the desktop's secret store "
                                    "(%1); it is kept for this session only.")
                                     .arg(error),
                                 QMessageBox::Ok);
    }
    pointBrokers();
}
