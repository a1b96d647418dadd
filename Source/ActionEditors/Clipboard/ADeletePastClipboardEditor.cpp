#include "ActionEditors/Clipboard/ADeletePastClipboardEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "Actions/Clipboard/ADeletePastClipboard.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "EditorFields/Numbers/NumberExpressionStepperExpansionController1.h"
#include "HIFramework/QVLayoutLoader.h"
#include "XCAF/XPropertyList.h"

namespace
{
QVariant GetPastClipboard(const HBaseAction& action)
{
    return static_cast<const ADeletePastClipboard&>(action).GetPastExpression();
}

void SetPastClipboard(HBaseAction& action, const QVariant& value)
{
    static_cast<ADeletePastClipboard&>(action).SetPastExpression(PlistString(value).value_or(QString()));
}

constexpr ActionPaneField kDeletePastClipboardFields[] = {
    {.outlet = "pastClipboard",
     .key = "PastExpression",
     .control = ActionPaneControl::Number,
     .stepper = "pastClipboardStepper",
     .get = &GetPastClipboard,
     .set = &SetPastClipboard},
};
} // namespace

void ADeletePastClipboardEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ADeletePastClipboardEditor; });
    ActionEditorRegistry::Register(QStringLiteral("ADeletePastClipboardEditor"),
                                   [] { return std::make_unique<ADeletePastClipboardEditor>(); });
}

ADeletePastClipboardEditor::ADeletePastClipboardEditor() : mFields(*this, kDeletePastClipboardFields) {}

ADeletePastClipboardEditor::~ADeletePastClipboardEditor() = default;

void ADeletePastClipboardEditor::initializeDetailView()
{
    HBaseAction* action = macroAction();
    if (!action || action->GetActionType() != HActionType::DeletePastClipboard)
        return;
    mFields.bind();
    // A calculation widens the field.
    if (NumberExpressionStepperController* number = mFields.number("pastClipboard"))
    {
        mExpansion = std::make_unique<NumberExpressionStepperExpansionController1>(number);
        number->setExpansionController(mExpansion.get());
    }
    mFields.fill();
}

QObject* ADeletePastClipboardEditor::detailDisclosedFirstResponder()
{
    NumberExpressionStepperController* number = mFields.number("pastClipboard");
    return number ? number->desiredFirstResponder() : nullptr;
}
