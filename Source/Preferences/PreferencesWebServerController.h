// Stand-in: the Web Server preference pane itself (its switches, port, login fields and link) is
// not built yet. What other windows read of it is: the settings with their defaults, and the
// sentence that says what the server offers now, which the macro editor shows.
#pragma once

#include <cstdint>

#include <QString>

class PreferencesWebServerController
{
public:
    static bool webServerEnabled();
    static bool browserAccessEnabled();
    static bool iPhoneAccessEnabled();
    static bool receiveClipboardAccessEnabled();
    static bool replaceCurrentClipboardEnabled();
    // The stored port when it lies within kMinimumPort to kMaximumPort, else kDefaultPort.
    static uint32_t serverPort();
    static constexpr uint32_t kMinimumPort = 1024;
    static constexpr uint32_t kMaximumPort = 65534;
    static constexpr uint32_t kDefaultPort = 4490;
    // The stored user name, else the empty string (the login's default name is not shown).
    static QString username();

    // The localised sentence of `baseKey` for the server's state: the key ends in
    // "DisabledDescription" while the server is off, else in
    // "Authention<login>Browser<browser>iPhone<phone>Clipboards<clipboards>", each 0 or 1.
    static QString statusDescriptionForBaseKey(const QString& baseKey);
    // The key the sentence comes from, for the same state.
    static QString statusKeyForBaseKey(const QString& baseKey);
    static QString webServerTriggerStatusDescription();
};
