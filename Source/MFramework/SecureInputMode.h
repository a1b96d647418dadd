// Secure keyboard entry: while another program holds it, no program sees the keys typed, so hot
// keys and typed strings stop working. X11 has no such mode; only the FakeSecureInput preference
// (a test override) turns it on. Main thread.
#pragma once

#include <optional>

#include <QString>

class SecureInputMode
{
public:
    // The FakeSecureInput preference when it is stored at all, else false.
    static bool Enabled();
    // The programs holding secure entry; none on this system.
    static std::optional<QString> Who();
    // The warning's text naming `who`, or Who() when `who` is empty; without a name, the text that
    // names nobody.
    static QString ExplanationForWho(const QString& who);
    // The warning window, with a button to the help page.
    static void ShowModalAlert(const QString& who);
};
