#include "WindowSwitcher/WindowSwitcherLayoutClasses.h"

#include "HIFramework/QVLayoutLoader.h"
#include "WindowSwitcher/WSHUDController.h"

void RegisterWindowSwitcherLayoutClasses()
{
    QVLayoutLoader::RegisterOwnerClass<WSHUDController>();
}
