#include "ActionEditors/ActionEditorPane.h"

#include "Actions/Framework/HBaseAction.h"
#include "XCAF/XErrorHandler.h"

ActionEditorPane::~ActionEditorPane() = default;

HBaseAction* ActionEditorPane::macroAction() const
{
    HBaseAction* action = mOwner ? mOwner->safeMacroAction() : nullptr;
    if (!action)
        QVAssertFailed("i_macroAction");
    return action;
}

void ActionEditorPane::madeChange(const QString& undoTitle)
{
    if (mOwner)
        mOwner->madeChange(undoTitle);
}

std::unique_ptr<HBaseAction> ActionEditorPane::copyActionToTry()
{
    HBaseAction* action = macroAction();
    return action ? action->Clone() : nullptr;
}
