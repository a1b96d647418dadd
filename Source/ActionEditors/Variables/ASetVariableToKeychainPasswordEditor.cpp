#include "ActionEditors/Variables/ASetVariableToKeychainPasswordEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "Actions/Variables/ASetVariableToKeychainPassword.h"
#include "HIFramework/QVLayoutLoader.h"
#include "XCAF/XPropertyList.h"

namespace
{
QVariant GetKeychainVariable(const HBaseAction& action)
{
    return static_cast<const ASetVariableToKeychainPassword&>(action).GetVariableText();
}

void SetKeychainVariable(HBaseAction& action, const QVariant& value)
{
    static_cast<ASetVariableToKeychainPassword&>(action).SetVariableText(
        PlistString(value).value_or(QString()));
}

constexpr ActionPaneField kSetVariableToKeychainPasswordFields[] = {
    // A token may name the variable; an index or no name at all may not.
    {.outlet = "variable",
     .key = "Variable",
     .control = ActionPaneControl::VariableName,
     .variableOptions = kPaneVariableAllowTextTokens,
     .variableMenu = "variables",
     .get = &GetKeychainVariable,
     .set = &SetKeychainVariable},
    {.outlet = "passwordName", .key = "PasswordName", .tokenMenu = "passwordNameTokens"},
    {.outlet = "passwordAccount", .key = "PasswordAccount", .tokenMenu = "passwordAccountTokens"},
};
} // namespace

void ASetVariableToKeychainPasswordEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject,
                                       [] { return new ASetVariableToKeychainPasswordEditor; });
    ActionEditorRegistry::Register(QStringLiteral("ASetVariableToKeychainPasswordEditor"),
                                   [] { return std::make_unique<ASetVariableToKeychainPasswordEditor>(); });
}

ASetVariableToKeychainPasswordEditor::ASetVariableToKeychainPasswordEditor()
    : mFields(*this, kSetVariableToKeychainPasswordFields)
{
}

ASetVariableToKeychainPasswordEditor::~ASetVariableToKeychainPasswordEditor() = default;

void ASetVariableToKeychainPasswordEditor::initializeDetailView()
{
    HBaseAction* action = macroAction();
    if (!action || action->GetActionType() != HActionType::SetVariableToKeychainPassword)
        return;
    mFields.initialize();
}
