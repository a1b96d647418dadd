#include "Palette/PaletteLayoutClasses.h"

#include "HIFramework/QVLayoutLoader.h"
#include "Palette/ThemedPaletteWindowController.h"
#include "Palette/ToggleMacroGroupController.h"

void RegisterPaletteLayoutClasses()
{
    QVLayoutLoader::RegisterOwnerClass<ThemedPaletteWindowController>();
    QVLayoutLoader::RegisterOwnerClass<ToggleMacroGroupController>();
}
