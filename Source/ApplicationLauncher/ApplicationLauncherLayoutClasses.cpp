#include "ApplicationLauncher/ApplicationLauncherLayoutClasses.h"

#include "ApplicationLauncher/ALHUDController.h"
#include "HIFramework/QVLayoutLoader.h"

void RegisterApplicationLauncherLayoutClasses()
{
    QVLayoutLoader::RegisterOwnerClass<ALHUDController>();
}
