// The passwords of the freedesktop Secret Service (a running keyring such as gnome-keyring),
// through libsecret: generic items with the attributes "service" and "account", matched under
// the generic schema without comparing the schema name, so items stored by other tools are
// found too; new items go to the default collection. A locked collection is unlocked only by
// the service's own prompt: the login password never passes through us.
#pragma once

#include "Platform/PasswordStore.h"

namespace Platform
{

class SecretServicePasswordStore final : public PasswordStore
{
public:
    QString Name() const override { return QStringLiteral("secret-service"); }
    PasswordLookup Find(const QString& service, const QString& account) override;
    PasswordStoreStatus Delete(const QString& service, const QString& account) override;
    PasswordStoreStatus Add(const QString& service, const QString& account, const QString& password) override;

    // The bus name the Secret Service owns.
    static QString ServiceName() { return QStringLiteral("org.freedesktop.secrets"); }
};

} // namespace Platform
