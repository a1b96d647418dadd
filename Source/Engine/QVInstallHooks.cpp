#include "Engine/QVInstallHooks.h"

#include "Defines/QVPreferences.h"
#include "XCAF/XErrorHandler.h"

void InstallQuavrelHooks()
{
    InstallFoundationHooks();
    XErrorHandler::SetPreferenceHook([](const QString& key) { return QVPreferences::ReadOwnDomain(key); });
}
