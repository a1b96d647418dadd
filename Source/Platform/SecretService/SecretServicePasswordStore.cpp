#include "Platform/SecretService/SecretServicePasswordStore.h"

#include <QByteArray>

// GLib's D-Bus headers name a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace Platform
{

namespace
{
const SecretSchema& GenericSchema()
{
    static const SecretSchema schema = {
        "org.freedesktop.Secret.Generic",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return schema;
}

// Takes the error: the status it stands for.
PasswordStoreStatus StatusOf(GError* error)
{
    PasswordStoreStatus status = PasswordStoreStatus::kRefused;
    if (error->domain == SECRET_ERROR)
    {
        if (error->code == SECRET_ERROR_IS_LOCKED)
            status = PasswordStoreStatus::kLocked;
        else if (error->code == SECRET_ERROR_NO_SUCH_OBJECT)
            status = PasswordStoreStatus::kNoItem;
    }
    else if (error->domain == G_DBUS_ERROR)
    {
        if (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
            error->code == G_DBUS_ERROR_SPAWN_CHILD_EXITED || error->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED ||
            error->code == G_DBUS_ERROR_NO_SERVER)
            status = PasswordStoreStatus::kNoService;
    }
    // A dismissed unlock prompt.
    else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        status = PasswordStoreStatus::kLocked;
    else if (error->domain == G_IO_ERROR)
        status = PasswordStoreStatus::kNoService;
    g_error_free(error);
    return status;
}

void Wipe(QByteArray& bytes)
{
    bytes.fill('\0');
    bytes.clear();
}
} // namespace

PasswordLookup SecretServicePasswordStore::Find(const QString& service, const QString& account)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    GError* error = nullptr;
    gchar* found =
        secret_password_lookup_sync(&GenericSchema(), nullptr, &error, "service", serviceText.constData(),
                                    "account", accountText.constData(), nullptr);
    if (error)
    {
        if (found)
            secret_password_free(found);
        return {StatusOf(error), QString()};
    }
    if (!found)
        return {PasswordStoreStatus::kNoItem, QString()};
    PasswordLookup lookup{PasswordStoreStatus::kSuccess, QString::fromUtf8(found)};
    secret_password_free(found);
    return lookup;
}

PasswordStoreStatus SecretServicePasswordStore::Delete(const QString& service, const QString& account)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    GError* error = nullptr;
    const gboolean removed =
        secret_password_clear_sync(&GenericSchema(), nullptr, &error, "service", serviceText.constData(),
                                   "account", accountText.constData(), nullptr);
    if (error)
        return StatusOf(error);
    return removed ? PasswordStoreStatus::kSuccess : PasswordStoreStatus::kNoItem;
}

PasswordStoreStatus SecretServicePasswordStore::Add(const QString& service, const QString& account,
                                                    const QString& password)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    const QByteArray label = QStringLiteral("%1 (%2)").arg(service, account).toUtf8();
    QByteArray secret = password.toUtf8();
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        &GenericSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(), nullptr, &error,
        "service", serviceText.constData(), "account", accountText.constData(), nullptr);
    Wipe(secret);
    if (error)
        return StatusOf(error);
    return stored ? PasswordStoreStatus::kSuccess : PasswordStoreStatus::kRefused;
}

} // namespace Platform
