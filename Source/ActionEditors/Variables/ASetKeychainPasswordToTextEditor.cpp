#include "ActionEditors/Variables/ASetKeychainPasswordToTextEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/QVLayoutLoader.h"

namespace
{
constexpr ActionPaneField kSetKeychainPasswordToTextFields[] = {
    {.outlet = "passwordName", .key = "PasswordName", .tokenMenu = "passwordNameTokens"},
    {.outlet = "passwordAccount", .key = "PasswordAccount", .tokenMenu = "passwordAccountTokens"},
    {.outlet = "text", .key = "Text", .tokenMenu = "textTokens"},
};
} // namespace

void ASetKeychainPasswordToTextEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ASetKeychainPasswordToTextEditor; });
    ActionEditorRegistry::Register(QStringLiteral("ASetKeychainPasswordToTextEditor"),
                                   [] { return std::make_unique<ASetKeychainPasswordToTextEditor>(); });
}

ASetKeychainPasswordToTextEditor::ASetKeychainPasswordToTextEditor()
    : mFields(*this, kSetKeychainPasswordToTextFields)
{
}

ASetKeychainPasswordToTextEditor::~ASetKeychainPasswordToTextEditor() = default;

void ASetKeychainPasswordToTextEditor::initializeDetailView()
{
    HBaseAction* action = macroAction();
    if (!action || action->GetActionType() != HActionType::SetKeychainPasswordToText)
        return;
    mFields.initialize();
}
