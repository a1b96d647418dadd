// What the file panes share beyond the field table: the variable-name field that is coloured on
// every edit and stored only when it names a variable, the outlet checks of their hand-made
// parts, and their registration.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/ActionEditorRegistry.h"
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/QVLayoutLoader.h"
#include "XCAF/XErrorHandler.h"

class QVTextField;

namespace FilePaneSupport
{
// Registers the file panes.
void RegisterFilePanes();
// One pane class for its layouts (as their owner) and for the rows (under its class name).
template <class Pane>
void RegisterPane()
{
    QVLayoutLoader::RegisterOwnerClass(Pane::staticMetaObject, [] { return new Pane; });
    ActionEditorRegistry::Register(QString::fromLatin1(Pane::staticMetaObject.className()),
                                   [] { return std::make_unique<Pane>(); });
}
// The pane's action as the class it edits; none when the row has let it go, and an assertion
// when the action is of another type.
template <class Action>
Action* PaneAction(const ActionEditorPane& pane, HActionType type)
{
    HBaseAction* action = pane.macroAction();
    if (action && action->GetActionType() != type)
    {
        QVAssertFailed("thisMacroAction");
        return nullptr;
    }
    return static_cast<Action*>(action);
}
// Colours the field by its text and returns the name to store, or none while the text is not a
// usable variable name (the model then keeps what it had).
std::optional<QString> VariableFieldName(QVTextField* field);
// The shared step of a variable field's edit and of a name chosen from its pop-up: when the pane
// may write and the field holds a usable name, `store` takes it and the pane commits.
void VariableFieldEdited(ActionEditorPane& pane, QVTextField* field, const std::function<void(const QString&)>& store);
} // namespace FilePaneSupport
