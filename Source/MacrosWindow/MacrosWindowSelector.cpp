#include "MacrosWindow/MacrosWindowSelector.h"

#include "MacrosWindow/MacroEditDetailController.h"

#include "HIFramework/QVWindow.h"
#include "Macros/MMacroSerializedObject.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "XCAF/XErrorHandler.h"

MacrosWindowSelector MacrosWindowSelector::AlwaysFrontmost()
{
    MacrosWindowSelector selector;
    selector.mAlwaysFrontmost = true;
    return selector;
}

MacrosWindowSelector MacrosWindowSelector::CurrentWeakFrontmost()
{
    return FromWeakController(MacrosWindowInterface::Window());
}

MacrosWindowSelector MacrosWindowSelector::FromWeakController(MacrosWindowController* controller)
{
    MacrosWindowSelector selector;
    selector.mController = controller;
    return selector;
}

MacrosWindowSelector MacrosWindowSelector::FromWeakWindow(const QVWindow* window)
{
    MacrosWindowController* front = MacrosWindowInterface::Window();
    if (window && front && front->window() == window)
        return FromWeakController(front);
    QVAssertFailed("i != gMacrosWindowControllers.end()");
    return MacrosWindowSelector();
}

MacrosWindowController* MacrosWindowSelector::controller() const
{
    return mAlwaysFrontmost ? MacrosWindowInterface::Window() : mController.data();
}

QVWindow* MacrosWindowSelector::window() const
{
    MacrosWindowController* resolved = controller();
    return resolved ? resolved->window() : nullptr;
}

void MacrosWindowSelector::makeKeyed() const
{
    if (QVWindow* shown = window())
        shown->makeKeyAndOrderFront(nullptr);
}

bool MacrosWindowSelector::selectMacroObject(const QString& uid) const
{
    MacrosWindowController* resolved = controller();
    return resolved && resolved->selectObjectWithUID(uid);
}

bool MacrosWindowSelector::selectAction(int64_t) const
{
    // The window's action list cannot select an action by UID yet.
    return false;
}

void MacrosWindowSelector::forceShowAccessibilityWarning(QObject* sender) const
{
    if (MacrosWindowController* resolved = controller())
        resolved->forceShowAccessibilityWarning(sender);
}

void MacrosWindowSelector::toggleEvaluateConditionResultsWithSheet() const
{
    if (MacrosWindowController* resolved = controller())
        resolved->toggleEvaluateConditionResultsWithSheet();
}

QString MacrosWindowSelector::singleSelectionUID() const
{
    MacrosWindowController* resolved = controller();
    return resolved ? resolved->selectedObjectUID() : QString();
}

MMacro* MacrosWindowSelector::currentlyEditingMacro() const
{
    MacrosWindowController* resolved = controller();
    MacroEditDetailController* editor = resolved ? resolved->macroEditDetailController() : nullptr;
    return editor ? editor->macro() : nullptr;
}

void MacrosWindowSelector::addNewActionFromTemplateActions(const std::shared_ptr<HActionList>& templates,
                                                           int64_t position) const
{
    MacrosWindowController* resolved = controller();
    if (!resolved)
        return;
    makeKeyed();
    resolved->addNewActionFromTemplateActions(templates, position);
}
