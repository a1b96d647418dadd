#include "Prompts/PromptLayoutClasses.h"

#include "ApplicationLauncher/ApplicationLauncherLayoutClasses.h"
#include "ClipboardSwitcher/ClipboardSwitcherLayoutClasses.h"
#include "Debugger/DebuggerLayoutClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "Palette/PaletteLayoutClasses.h"
#include "ProgramSwitcher/ProgramSwitcherLayoutClasses.h"
#include "Prompts/DisplayLargeTextController.h"
#include "Prompts/DisplayProgressPanelController.h"
#include "Prompts/QVAlertController.h"
#include "Prompts/QVPromptForSnippetController.h"
#include "Prompts/QVPromptForUserInputController.h"
#include "Prompts/SearchWindowController.h"
#include "Prompts/TextResultsWindowController.h"
#include "Prompts/UVCKResultsWindowController.h"
#include "Themed/ThemedLayoutClasses.h"
#include "Views/ViewsLayoutClasses.h"
#include "WindowSwitcher/WindowSwitcherLayoutClasses.h"

void RegisterPromptLayoutClasses()
{
    QVLayoutLoader::RegisterOwnerClass<QVAlertController>();
    QVLayoutLoader::RegisterOwnerClass<QVPromptForUserInputController>();
    QVLayoutLoader::RegisterOwnerClass<QVPromptForSnippetController>();
    QVLayoutLoader::RegisterOwnerClass<DisplayProgressPanelController>();
    QVLayoutLoader::RegisterOwnerClass<UVCKResultsWindowController>();
    QVLayoutLoader::RegisterOwnerClass<TextResultsWindowController>();
    QVLayoutLoader::RegisterOwnerClass<DisplayLargeTextController>();
    QVLayoutLoader::RegisterOwnerClass<SearchWindowController>();
}

void RegisterInterfaceLayoutClasses()
{
    RegisterThemedLayoutClasses();
    RegisterViewsLayoutClasses();
    RegisterPaletteLayoutClasses();
    RegisterDebuggerLayoutClasses();
    RegisterProgramSwitcherLayoutClasses();
    RegisterWindowSwitcherLayoutClasses();
    RegisterApplicationLauncherLayoutClasses();
    RegisterClipboardSwitcherLayoutClasses();
    RegisterPromptLayoutClasses();
}
