// The action of a text pane's row, viewed as the pane's own class: null when the row has let it
// go, and an assertion when the row holds an action of another type.
#pragma once

#include "ActionEditors/ActionEditorPane.h"
#include "Actions/Framework/HBaseAction.h"
#include "XCAF/XErrorHandler.h"

template <class Action>
Action* TextPaneAction(const ActionEditorPane& pane, HActionType type)
{
    HBaseAction* action = pane.macroAction();
    if (action && action->GetActionType() != type)
    {
        QVAssertFailed("thisMacroAction");
        return nullptr;
    }
    return static_cast<Action*>(action);
}
