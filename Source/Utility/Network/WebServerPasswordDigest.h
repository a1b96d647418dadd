// The salted digest under which the web server's password is stored. The editor makes it when
// the user sets a password, the engine when it checks one and the phone remote when it logs in,
// so all three share this one template: changing it invalidates every stored password.
#pragma once

#include <QByteArray>
#include <QString>

// Twenty characters; the salt takes the first placeholder, the password the second.
inline constexpr char kWebServerPasswordTemplate[] = "Quavrel:%@:%@:webpwd";
static_assert(sizeof(kWebServerPasswordTemplate) - 1 == 20);

// MD5 of the UTF-8 of the filled-in template, as 32 upper-case hexadecimal digits.
QString WebServerPasswordDigest(const QString& salt, const QString& password);

// Equality whose time depends only on the lengths, for digests, salts and login answers that
// an outsider could otherwise learn one byte at a time.
bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b);
