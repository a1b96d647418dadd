// The engine's read-only view of the web server's one user, its password digest and the access
// switches, all of which the editor's web-server preferences write in the editor domain. Every
// call reads the preferences afresh, so a change in the editor applies to the next request.
#pragma once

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

    static bool BrowserAccessEnabled();
    static bool iPhoneAccessEnabled();
    static bool ReceiveClipboardAccessEnabled();
    static bool ReplaceCurrentClipboardEnabled();
};
