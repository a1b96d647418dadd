#include "Themed/ThemedLayoutClasses.h"

#include "HIFramework/QVLayoutLoader.h"
#include "Themed/HUDContent.h"
#include "Themed/HUDPaletteContent.h"
#include "Themed/HUDPanel.h"
#include "Themed/HUDPanelWithTitle.h"
#include "Themed/HUDWhiteView.h"
#include "Themed/ProgramSwitcherNameView.h"
#include "Themed/ThemedPaletteController.h"

void RegisterThemedLayoutClasses()
{
    QVLayoutLoader::RegisterClass<HUDPanel>();
    QVLayoutLoader::RegisterClass<HUDPanelWithTitle>();
    QVLayoutLoader::RegisterClass<HUDContent>();
    QVLayoutLoader::RegisterClass<HUDWhiteView>();
    QVLayoutLoader::RegisterClass<ProgramSwitcherNameView>();
    QVLayoutLoader::RegisterClass<HUDPaletteContent>();
    QVLayoutLoader::RegisterClass<ThemedPaletteController>();
}
