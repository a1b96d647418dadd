// The TLS identity of the engine's web server: one key and certificate per installation, kept
// in a PKCS #12 file only the user can read, its pass phrase in the password store.
#pragma once

#include <optional>

#include <QSslConfiguration>

namespace WebServerIdentity
{
// The settings each accepted TLS connection gets, or nothing while the identity cannot be had
// (the caller then closes the connection without a byte). Main thread.
std::optional<QSslConfiguration> Configuration();
} // namespace WebServerIdentity
