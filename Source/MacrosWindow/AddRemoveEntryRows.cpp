#include "MacrosWindow/AddRemoveEntryRows.h"

#include "HIFramework/QVLayoutLoader.h"
#include "MacrosWindow/AddRemoveMenuItemEntryController.h"
#include "MacrosWindow/AddRemovePromptForButtonEntryController.h"
#include "MacrosWindow/AddRemovePromptForVariableEntryController.h"
#include "EditorFields/Rows/AddRemoveSubroutineParameterEntryController.h"

namespace AddRemoveEntryRows
{
void InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    AddRemoveEntryController::InstallClasses();
    QVLayoutLoader::RegisterOwnerClass(AddRemoveMenuItemEntryController::staticMetaObject,
                                       [] { return new AddRemoveMenuItemEntryController; });
    QVLayoutLoader::RegisterOwnerClass(AddRemoveSubroutineParameterEntryController::staticMetaObject,
                                       [] { return new AddRemoveSubroutineParameterEntryController; });
    QVLayoutLoader::RegisterOwnerClass(AddRemovePromptForVariableEntryController::staticMetaObject,
                                       [] { return new AddRemovePromptForVariableEntryController; });
    QVLayoutLoader::RegisterOwnerClass(AddRemovePromptForButtonEntryController::staticMetaObject,
                                       [] { return new AddRemovePromptForButtonEntryController; });
}
} // namespace AddRemoveEntryRows
