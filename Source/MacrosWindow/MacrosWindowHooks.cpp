// Small hooks of the Macros window that other parts of the editor call.
#include <QPainter>

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/FieldKindDisplay.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "Views/ViewList.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowUndo.h"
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
        shown->setFieldEditorHooks({
            .paste = [](QVTextField* field) { return EditorWindow::TryPasteForView(field); },
            // A completing field shows what it completes while it is edited.
            .drawAfterEditor =
                [](QVTextField* field, QPainter& painter) {
                    if (auto* completing = qobject_cast<ActionOnChangeTextField*>(field))
                        DrawFieldKindForBounds(painter, completing->completionFieldKind(),
                                               QRectF(field->rect()).adjusted(3, 3, -3, -3), true);
                },
        });
}

// The macro editor and the actions list answer further conditions once they exist; until then
// only the list's own condition has an answer without them.
int64_t MacrosWindowController::tutorialValueFor(const QString& condition) const
{
    if (condition == QLatin1String("global macro group selected"))
        return mGroupList->isGlobalMacroGroupSelected() ? 1 : 0;
    const bool editingMacro = isMacroEditDetail() && i_macroEditDetailController && i_macroEditDetailController->hasMacro();
    if (condition == QLatin1String("macro selected in edit mode"))
        return editingMacro ? 1 : 0;
    return condition == QLatin1String("actions displayed") ? 0 : -1;
}

ActionViewListController* MacrosWindowController::rootActionViewListController() const
{
    if (!isMacroEditDetail() || !i_macroEditDetailController)
        return nullptr;
    return i_macroEditDetailController->rootActionViewListController();
}

ActionViewListController* MacrosWindowController::currentActionViewListController() const
{
    return ActionViewListController::IsAlive(i_currentActionViewListController) ? i_currentActionViewListController
                                                                                : nullptr;
}

ActionViewListController* MacrosWindowController::bestActionViewListController() const
{
    if (!isMacroEditDetail())
        return nullptr;
    if (ActionViewListController* current = currentActionViewListController())
        return current;
    return rootActionViewListController();
}

ActionViewListController* MacrosWindowController::deepestActionViewListController() const
{
    if (!isMacroEditDetail() || !i_macroEditDetailController)
        return nullptr;
    return i_macroEditDetailController->deepestActionViewListController();
}

void MacrosWindowController::doFirstResponderChanged()
{
    QVAssertMessage(!RyViewAnimation::animationInProgress(), "![RyViewAnimation animationInProgress]");
    MacrosWindowUndo::SetMacroUndoMenu();
    saveSelectionState();
    if (!isMacroEditDetail() || !i_macroEditDetailController)
        i_currentActionViewListController = nullptr;
    else if (ActionViewListController* deepest = i_macroEditDetailController->deepestActionViewListController())
        i_currentActionViewListController = deepest;
    else
    {
        // Another list of the editor takes over from the action list; a focus outside the editor,
        // or on something that is no list, leaves the list last worked in as it was.
        QVWindow* shown = window();
        auto* list = shown ? qobject_cast<ViewList*>(qvr::realFirstResponder(shown)) : nullptr;
        QWidget* editor = i_macroEditDetailController->view();
        if (list && editor && editor->isAncestorOf(list))
            i_currentActionViewListController = nullptr;
    }
    updateButtons();
}
