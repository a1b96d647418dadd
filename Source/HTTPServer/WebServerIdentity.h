// The TLS identity of the engine's web server: one key and certificate per installation, kept
// in a PKCS #12 file only the user can read, its pass phrase in the password store.
#pragma once

#include <optional>

#include <QSslConfiguration>

namespace WebServerIdentity
{
// The settings each accepted TLS connection gets, or nothing while the identity cannot be had
// (the caller then closes the connection without a byte). The first call starts the lookup on a
// worker queue (the password store may block): the identity file named by the engine preference
// `WebServerIdentityPath`, made with a new pass phrase when missing. Once found, the settings
// are kept for the life of the process; after a failure the next call looks again. Main thread.
std::optional<QSslConfiguration> Configuration();

// Whether a lookup has not answered yet.
bool LookingUpForTesting();
// Forgets the settings found (call only when no lookup is under way).
void ForgetForTesting();
} // namespace WebServerIdentity
