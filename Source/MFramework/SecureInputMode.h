// Secure keyboard entry: while another program holds it, no program sees the keys typed, so hot
// keys and typed strings stop working. On X11 that is another client holding the keyboard grab (a
// screen locker, a password prompt, a remote-desktop viewer); the FakeSecureInput preference, when
// stored, answers instead (a test override). Main thread.
#pragma once

#include <optional>

#include <QString>

class SecureInputMode
{
public:
    // The FakeSecureInput preference when it is stored at all, else whether another client holds
    // the keyboard grab (false where the desktop cannot tell).
    static bool Enabled();
    // The program holding secure entry; never known here.
    static std::optional<QString> Who();
    // The warning's text naming `who`, or Who() when `who` is empty; without a name, the text that
    // names nobody.
    static QString ExplanationForWho(const QString& who);
    // The warning window, with a button to the help page.
    static void ShowModalAlert(const QString& who);
};
