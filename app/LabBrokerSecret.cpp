// SPDX-License-Identifier: GPL-3.0-or-later
// The lab broker's password in the desktop's secret store (the Secret Service, by libsecret).
#include "LabBrokerSecret.h"

#include <QCoreApplication>
// libsecret's headers use "signals" as a name, which Qt defines as a keyword.
#undef signals
#include <libsecret/secret.h>

namespace {

// Keeps one password per pair of broker address and user through libsecret's blocking calls. The
// schema's name and its two string attributes are the key under which lookup(), store() and
// clear() find an entry, so all three must pass the same "url" and "user"; changing either name
// would leave passwords already stored unfound. Errors from the three calls go through failed(),
// which turns them into text.
const SecretSchema *schema()
{
    static const SecretSchema definition = {"org.dv215340.LabBroker",
                                            SECRET_SCHEMA_NONE,
                                            {
                                                {"url", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            },
                                            0,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr};
    return &definition;
}

// Takes over gerror and frees it, so a caller must not use it afterwards. Without an error the
// caller's text is left alone.
bool failed(GError *gerror, QString *error)
{
    if (!gerror)
        return false;
    *error = QString::fromUtf8(gerror->message);
    g_error_free(gerror);
    return true;
}

} // namespace

namespace LabBrokerSecret {

bool lookup(const QString &url, const QString &user, QByteArray *password, QString *error)
{
    // Cleared first, because false with an empty error is how the caller learns that nothing is
    // stored.
    error->clear();
    GError *gerror = nullptr;
    // The UTF-8 temporaries live until the blocking call returns, so their pointers hold; the last
    // nullptr ends the attribute list.
    gchar *found =
        secret_password_lookup_sync(schema(), nullptr, &gerror, "url", url.toUtf8().constData(),
                                    "user", user.toUtf8().constData(), nullptr);
    if (failed(gerror, error))
        return false;
    if (!found)
        return false;
    *password = QByteArray(found);
    // The QByteArray has its own copy by now; libsecret's buffer must go back through its own
    // function, which also wipes it.
    secret_password_free(found);
    return true;
}

bool store(const QString &url, const QString &user, const QByteArray &password, QString *error)
{
    GError *gerror = nullptr;
    // Held in a variable because the next statement still uses its bytes.
    const QByteArray label =
        QCoreApplication::translate("LabBrokerSecret", "DV215340 lab broker %1").arg(url).toUtf8();
    const gboolean stored = secret_password_store_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), password.constData(), nullptr,
        &gerror, "url", url.toUtf8().constData(), "user", user.toUtf8().constData(), nullptr);
    if (failed(gerror, error))
        return false;
    return stored;
}

bool clear(const QString &url, const QString &user, QString *error)
{
    GError *gerror = nullptr;
    secret_password_clear_sync(schema(), nullptr, &gerror, "url", url.toUtf8().constData(), "user",
                               user.toUtf8().constData(), nullptr);
    // The call's own result is also false when nothing matched, so only an error counts as
    // failure.
    return !failed(gerror, error);
}

} // namespace LabBrokerSecret
