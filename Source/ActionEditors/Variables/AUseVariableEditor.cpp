#include "ActionEditors/Variables/AUseVariableEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "Actions/Variables/AUseVariable.h"
#include "HIFramework/QVLayoutLoader.h"
#include "XCAF/XPropertyList.h"

namespace
{
QVariant GetUsedVariable(const HBaseAction& action)
{
    return static_cast<const AUseVariable&>(action).GetVariable();
}

void SetUsedVariable(HBaseAction& action, const QVariant& value)
{
    static_cast<AUseVariable&>(action).SetVariable(PlistString(value).value_or(QString()));
}

constexpr ActionPaneField kUseVariableFields[] = {
    {.outlet = "menu", .key = "Action", .control = ActionPaneControl::PopUpByIndex},
    // A plain name: no index, no tokens, not empty.
    {.outlet = "variable", .key = "Variable", .control = ActionPaneControl::VariableName, .variableMenu = "variables",
     .get = &GetUsedVariable, .set = &SetUsedVariable},
};
} // namespace

void AUseVariableEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new AUseVariableEditor; });
    ActionEditorRegistry::Register(QStringLiteral("AUseVariableEditor"),
                                   [] { return std::make_unique<AUseVariableEditor>(); });
}

AUseVariableEditor::AUseVariableEditor() : mFields(*this, kUseVariableFields) {}

AUseVariableEditor::~AUseVariableEditor() = default;

void AUseVariableEditor::initializeDetailView()
{
    HBaseAction* action = macroAction();
    if (!action || action->GetActionType() != HActionType::UseVariable)
        return;
    mFields.initialize();
}
