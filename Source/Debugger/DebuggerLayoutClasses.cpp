#include "Debugger/DebuggerLayoutClasses.h"

#include "Debugger/MacroDebuggerControlButtons.h"
#include "Debugger/MacroDebuggerViewListItem.h"
#include "Debugger/MacroDebuggerViewListItemController.h"
#include "Debugger/MacroDebuggerWindowController.h"
#include "HIFramework/QVLayoutLoader.h"

void RegisterDebuggerLayoutClasses()
{
    QVLayoutLoader::RegisterClass<MacroDebuggerControlButtons>();
    QVLayoutLoader::RegisterClass<MacroDebuggerViewListItem>();
    QVLayoutLoader::RegisterOwnerClass<MacroDebuggerWindowController>();
    QVLayoutLoader::RegisterOwnerClass<MacroDebuggerViewListItemController>();
}
