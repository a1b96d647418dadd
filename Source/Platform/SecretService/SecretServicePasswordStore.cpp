#include "Platform/SecretService/SecretServicePasswordStore.h"

#include <memory>

#include <QByteArray>

// GLib's D-Bus headers name a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "Platform/Platform.h"
#include "Platform/SharedLibrary.h"

namespace Platform
{

namespace
{
// libsecret, opened when a password is first asked for: with the GIO it brings it is most of a
// megabyte of every engine, and most runs never touch a password. GLib itself is loaded anyway.
struct LibSecret
{
    decltype(&secret_password_lookup_sync) lookup = nullptr;
    decltype(&secret_password_clear_sync) clear = nullptr;
    decltype(&secret_password_store_sync) store = nullptr;
    decltype(&secret_password_free) free = nullptr;
    decltype(&secret_error_get_quark) secretError = nullptr;
    decltype(&g_dbus_error_quark) busError = nullptr;
    decltype(&g_io_error_quark) ioError = nullptr;
};

// The library's functions (the error domains come from the GIO it loads); nullptr when it
// cannot be opened, which is logged once.
const LibSecret* Library()
{
    static const std::unique_ptr<const LibSecret> functions = []() -> std::unique_ptr<const LibSecret> {
        SharedLibrary library("libsecret-1.so.0");
        auto found = std::make_unique<LibSecret>();
        if (library.Resolve("secret_password_lookup_sync", found->lookup) &&
            library.Resolve("secret_password_clear_sync", found->clear) &&
            library.Resolve("secret_password_store_sync", found->store) &&
            library.Resolve("secret_password_free", found->free) &&
            library.Resolve("secret_error_get_quark", found->secretError) &&
            library.Resolve("g_dbus_error_quark", found->busError) &&
            library.Resolve("g_io_error_quark", found->ioError))
            return found;
        Log("always", QStringLiteral("The Secret Service is not available on this system: ") + library.Error());
        return nullptr;
    }();
    return functions.get();
}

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
PasswordStoreStatus StatusOf(const LibSecret& secret, GError* error)
{
    const GQuark busError = secret.busError();
    const GQuark ioError = secret.ioError();
    PasswordStoreStatus status = PasswordStoreStatus::kRefused;
    if (error->domain == secret.secretError())
    {
        if (error->code == SECRET_ERROR_IS_LOCKED)
            status = PasswordStoreStatus::kLocked;
        else if (error->code == SECRET_ERROR_NO_SUCH_OBJECT)
            status = PasswordStoreStatus::kNoItem;
    }
    else if (error->domain == busError)
    {
        if (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
            error->code == G_DBUS_ERROR_SPAWN_CHILD_EXITED || error->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED ||
            error->code == G_DBUS_ERROR_NO_SERVER)
            status = PasswordStoreStatus::kNoService;
    }
    // A dismissed unlock prompt.
    else if (g_error_matches(error, ioError, G_IO_ERROR_CANCELLED))
        status = PasswordStoreStatus::kLocked;
    else if (error->domain == ioError)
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
    const LibSecret* secret = Library();
    if (!secret)
        return {PasswordStoreStatus::kNoService, QString()};
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    GError* error = nullptr;
    gchar* found = secret->lookup(&GenericSchema(), nullptr, &error, "service", serviceText.constData(), "account",
                                  accountText.constData(), nullptr);
    if (error)
    {
        if (found)
            secret->free(found);
        return {StatusOf(*secret, error), QString()};
    }
    if (!found)
        return {PasswordStoreStatus::kNoItem, QString()};
    PasswordLookup lookup{PasswordStoreStatus::kSuccess, QString::fromUtf8(found)};
    secret->free(found);
    return lookup;
}

PasswordStoreStatus SecretServicePasswordStore::Delete(const QString& service, const QString& account)
{
    const LibSecret* secret = Library();
    if (!secret)
        return PasswordStoreStatus::kNoService;
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    GError* error = nullptr;
    const gboolean removed = secret->clear(&GenericSchema(), nullptr, &error, "service", serviceText.constData(),
                                           "account", accountText.constData(), nullptr);
    if (error)
        return StatusOf(*secret, error);
    return removed ? PasswordStoreStatus::kSuccess : PasswordStoreStatus::kNoItem;
}

PasswordStoreStatus SecretServicePasswordStore::Add(const QString& service, const QString& account,
                                                    const QString& password)
{
    const LibSecret* library = Library();
    if (!library)
        return PasswordStoreStatus::kNoService;
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    const QByteArray label = QStringLiteral("%1 (%2)").arg(service, account).toUtf8();
    QByteArray secret = password.toUtf8();
    GError* error = nullptr;
    const gboolean stored =
        library->store(&GenericSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(), nullptr,
                       &error, "service", serviceText.constData(), "account", accountText.constData(), nullptr);
    Wipe(secret);
    if (error)
        return StatusOf(*library, error);
    return stored ? PasswordStoreStatus::kSuccess : PasswordStoreStatus::kRefused;
}

} // namespace Platform
