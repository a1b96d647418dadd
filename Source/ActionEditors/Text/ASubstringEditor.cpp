#include "ActionEditors/Text/ASubstringEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Text/TextPaneAction.h"
#include "Actions/Text/ASubstring.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "EditorFields/Numbers/NumberExpressionStepperExpansionController2.h"
#include "HIFramework/QVLayoutLoader.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
constexpr ActionPaneField kSubstringFields[] = {
    {.outlet = "first", .key = "First", .control = ActionPaneControl::Number, .stepper = "firstStepper",
     .prefix = "firstPrefix"},
    {.outlet = "second", .key = "Second", .control = ActionPaneControl::Number, .stepper = "secondStepper",
     .prefix = "secondPrefix"},
};
} // namespace

void ASubstringEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ASubstringEditor; });
    ActionEditorRegistry::Register(QStringLiteral("ASubstringEditor"), [] { return std::make_unique<ASubstringEditor>(); });
}

ASubstringEditor::ASubstringEditor() : mFields(*this, kSubstringFields) {}

ASubstringEditor::~ASubstringEditor() = default;

ASubstring* ASubstringEditor::thisMacroAction() const
{
    return TextPaneAction<ASubstring>(*this, HActionType::Substring);
}

ActionTextSource* ASubstringEditor::paneSource()
{
    ASubstring* action = thisMacroAction();
    return action ? &action->Source() : nullptr;
}

ActionTextDestination* ASubstringEditor::paneDestination()
{
    ASubstring* action = thisMacroAction();
    return action ? &action->Destination() : nullptr;
}

void ASubstringEditor::initializeDetailView()
{
    const ASubstring* action = thisMacroAction();
    if (!action)
        return;
    setupTextChoosers(qvr::localized(u"Get substring of"_qs), qvr::localized(u"to"_qs));
    if (i_stringRangeMenu)
    {
        i_stringRangeMenu->setTarget(this);
        i_stringRangeMenu->setAction(QByteArrayLiteral("doStringRangeChanged:"));
        i_stringRangeMenu->selectItemWithTag(RangeTag(action->GetRangeType(), action->GetDelete()));
        i_stringRangeMenu->resizePopUpButtonHorizontallyToFit();
    }
    mFields.bind();
    NumberExpressionStepperController* first = mFields.number("first");
    NumberExpressionStepperController* second = mFields.number("second");
    if (first && second)
    {
        i_expansion = std::make_unique<NumberExpressionStepperExpansionController2>(first, second);
        first->setExpansionController(i_expansion.get());
        second->setExpansionController(i_expansion.get());
    }
    setupExpansion();
    mFields.fill();
}

QObject* ASubstringEditor::detailDisclosedFirstResponder()
{
    NumberExpressionStepperController* first = mFields.number("first");
    return sourceFirstResponderOr(first ? first->text() : nullptr);
}

void ASubstringEditor::setupExpansion()
{
    const ASubstring* action = thisMacroAction();
    if (!action || !i_expansion)
        return;
    const StringRangeType type = action->GetRangeType();
    switch (type)
    {
    case StringRangeType::kLast:
        i_expansion->setPrefixArrowStyles(ArrowString::kLeftLeft);
        break;
    case StringRangeType::kRange:
        i_expansion->setPrefixArrowStyles(ArrowString::kRightWidth);
        break;
    case StringRangeType::kAll:
        QVAssertFailed("type != StringRangeType::kAll");
        [[fallthrough]];
    default:
        i_expansion->setPrefixArrowStyles(ArrowString::kRightRight);
        break;
    }
    i_expansion->setHidden2(type != StringRangeType::kRange && type != StringRangeType::kFromTo);
}

void ASubstringEditor::doStringRangeChanged(QObject*)
{
    ASubstring* action = thisMacroAction();
    if (!action || !i_stringRangeMenu || !mayEditTextValues())
        return;
    const int64_t tag = i_stringRangeMenu->selectedTag();
    const auto type = StringRangeType(tag % 10);
    if (tag < 0 || !kStringRangeTypes.Name(type))
        return;
    action->SetDelete(tag >= 10);
    action->SetRangeType(type);
    i_stringRangeMenu->resizePopUpButtonHorizontallyToFit();
    setupExpansion();
    madeChange();
}
