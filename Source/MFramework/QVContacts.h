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
    // Nothing can grant access: says so in the log, once per run.
    static void AskForPermission();
    // False, recorded each time as the security boolean EngineHasContactsPermission; asking
    // (kQVContactsAsk) asks as AskForPermission does.
    static bool Enabled(QVContactsAskPermission ask);
    // The warning window, with buttons to the settings and the help page.
    static void ShowModalAlert();
};
