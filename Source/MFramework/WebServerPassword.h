// The web server's one user, its password digest and the access switches, kept in the editor
// domain. The editor writes them (only the salted digest and the length of a password are ever
// stored); the engine reads them afresh on every call, so a change in the editor applies to the
// next request.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

class WebServerPassword
{
public:
    // The per-installation salt; made (an upper-case UUID) and stored when missing.
    static QString GetWebServerPasswordSalt();
    // The stored user name, else the localised "UnnamedUsername".
    static QString GetUsername();
    // Not empty and exactly the user name (case counts).
    static bool CheckUsername(const QString& name);
    // The stored digest; nullopt when missing or empty.
    static std::optional<QString> GetEncodedWebServerPassword();
    // The user name passes, the password is not empty and its digest equals the stored one.
    static bool Check(const QString& name, const QString& password);

    // Stores the digest and length of `password`, making the salt first when there is none.
    static void SetPassword(const QString& password);
    // The stored length, 0 when missing, at most kMaximumPasswordLength.
    static uint32_t GetPasswordLength();
    static constexpr uint32_t kMaximumPasswordLength = 100;
    // A user name and a password have been set, so a login can succeed.
    static bool PlausibleLogin();

    static bool BrowserAccessEnabled();
    static bool iPhoneAccessEnabled();
    static bool ReceiveClipboardAccessEnabled();
    static bool ReplaceCurrentClipboardEnabled();
};
