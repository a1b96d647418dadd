#include "Engine/QVInstallHooks.h"

#include "XCAF/XErrorHandler.h"

void InstallQuavrelHooks()
{
    InstallFoundationHooks();
}
