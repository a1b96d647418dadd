#include "ClipboardSwitcher/ClipboardSwitcherLayoutClasses.h"

#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "HIFramework/QVLayoutLoader.h"

void RegisterClipboardSwitcherLayoutClasses()
{
    QVLayoutLoader::RegisterOwnerClass<ClipboardSwitcherWindowController>();
}
