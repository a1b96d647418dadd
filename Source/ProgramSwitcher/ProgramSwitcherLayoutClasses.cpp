#include "ProgramSwitcher/ProgramSwitcherLayoutClasses.h"

#include "HIFramework/QVLayoutLoader.h"
#include "ProgramSwitcher/PSHUDController.h"

void RegisterProgramSwitcherLayoutClasses()
{
    QVLayoutLoader::RegisterOwnerClass<PSHUDController>();
}
