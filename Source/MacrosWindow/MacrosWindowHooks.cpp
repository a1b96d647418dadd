// Small hooks of the Macros window that other parts of the editor call.
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/TzSplitView.h"
#include "XCAF/XErrorHandler.h"

void MacrosWindowController::doDeveloperSetDivider(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item || !i_splitView)
        return;
    // The detail column begins after the second divider's thickness.
    const double width = i_splitView->width();
    const double position = width - double(item->tag()) - i_splitView->dividerThickness();
    setDivider(0, dividerPosition(0));
    setDivider(1, int(position));
}

void MacrosWindowController::InstallFieldEditorHooks()
{
    if (QVWindow* shown = window())
        shown->setFieldEditorHooks(
            {.paste = [](QVTextField* field) { return MacrosWindowInterface::TryPasteForView(field); }});
}
