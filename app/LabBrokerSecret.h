// SPDX-License-Identifier: GPL-3.0-or-later
// The lab broker's password in the desktop's secret store (the Secret Service, by libsecret).
#pragma once

#include <QByteArray>
#include <QString>

namespace LabBrokerSecret {

// Each blocks until the secret service answers (or is found missing): call them off the
// window's thread. On failure, error says why in one line.

// True when a password was stored for this broker and user; false with an empty error when
// there is none.
bool lookup(const QString &url, const QString &user, QByteArray *password, QString *error);
bool store(const QString &url, const QString &user, const QByteArray &password, QString *error);
// Forgets the stored password; true also when there was none.
bool clear(const QString &url, const QString &user, QString *error);

} // namespace LabBrokerSecret
