// What the file panes share beyond the field table: the variable-name field that is coloured on
// every edit and stored only when it names a variable, the outlet checks of their hand-made
// parts, and their registration.
#pragma once

#include <functional>
#include <optional>

#include <QString>

class ActionEditorPane;
class QVTextField;

namespace FilePaneSupport
{
// Registers the file panes.
void RegisterFilePanes();
// Colours the field by its text and returns the name to store, or none while the text is not a
// usable variable name (the model then keeps what it had).
std::optional<QString> VariableFieldName(QVTextField* field);
// The shared step of a variable field's edit and of a name chosen from its pop-up: when the pane
// may write and the field holds a usable name, `store` takes it and the pane commits.
void VariableFieldEdited(ActionEditorPane& pane, QVTextField* field, const std::function<void(const QString&)>& store);
} // namespace FilePaneSupport
