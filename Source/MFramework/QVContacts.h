// Access to the user's contacts, for the tokens that read the user's own card. There is no
// Contacts store on this system, so access is never granted. Main thread.
#pragma once

enum QVContactsAskPermission : int
{
    kQVContactsTest = 0,
    kQVContactsAsk = 1,
};

class QVContacts
{
public:
    // Nothing can grant access here: says so in the log, once per run. Asked for both, the
    // engine is asked too (QV_AskForContactsPermission).
    static void AskForPermission(bool askBoth = false);
    // False, recorded each time as the security boolean EngineHasContactsPermission; asking
    // (kQVContactsAsk) asks as AskForPermission does.
    static bool Enabled(QVContactsAskPermission ask);
    // The warning window, with buttons to the settings and the help page.
    static void ShowModalAlert();
    // The editor's halves: the engine's last report, and the desktop's settings page.
    static bool EngineEnabled();
    static void OpenPreferencePane();
};
