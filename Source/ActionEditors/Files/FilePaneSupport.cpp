#include "ActionEditors/Files/FilePaneSupport.h"

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Files/AFileEditor.h"
#include "ActionEditors/Files/AGetFileAttributeEditor.h"
#include "ActionEditors/Files/ANewFolderEditor.h"
#include "ActionEditors/Files/AOpen1FileEditor.h"
#include "ActionEditors/Files/AOpenFinderSelectionEditor.h"
#include "ActionEditors/Files/AReadFileEditor.h"
#include "ActionEditors/Files/ASetFileAttributeEditor.h"
#include "ActionEditors/Files/ASetFileIconEditor.h"
#include "ActionEditors/Files/ASplitPathEditor.h"
#include "ActionEditors/Files/AWriteFileEditor.h"
#include "EditorFields/QVVariablesEditor.h"
#include "HIFramework/QVViewExtensions.h"

namespace FilePaneSupport
{
void RegisterFilePanes()
{
    AFileEditor::Register();
    AReadFileEditor::Register();
    AWriteFileEditor::Register();
    ANewFolderEditor::Register();
    AGetFileAttributeEditor::Register();
    ASetFileAttributeEditor::Register();
    ASplitPathEditor::Register();
    ASetFileIconEditor::Register();
    AOpen1FileEditor::Register();
    AOpenFinderSelectionEditor::Register();
}

std::optional<QString> VariableFieldName(QVTextField* field)
{
    if (!field)
        return std::nullopt;
    return QVVariablesEditor::SetVariableFieldColor(field, QVVariablesEditor::kColorAllowIndex,
                                                    QVVariablesEditor::kColorAllowTextTokens,
                                                    QVVariablesEditor::kColorSetLastSelected,
                                                    QVVariablesEditor::kColorDisallowEmpty);
}

void VariableFieldEdited(ActionEditorPane& pane, QVTextField* field, const std::function<void(const QString&)>& store)
{
    if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(pane.actionDetailView()) || !pane.owner() ||
        pane.owner()->reloadInProgress() || !pane.owner()->safeMacroAction())
        return;
    const std::optional<QString> name = VariableFieldName(field);
    if (!name)
        return;
    store(*name);
    pane.madeChange();
}
} // namespace FilePaneSupport
