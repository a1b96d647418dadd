#include "ActionEditors/Text/AInsertTextEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Text/TextPaneAction.h"
#include "Actions/Text/AInsertText.h"
#include "EditorFields/TokenTextEditor.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr int kInsertTextMaximumHeight = 400;

// The kind changes: its text takes the form the new kind keeps (styles dropped when it leaves
// the two styled kinds, the text marked styled when it enters them), in the same commit.
QVariant GetInsertTextKind(const HBaseAction& action)
{
    return qint64(static_cast<const AInsertText&>(action).GetAction());
}

void SetInsertTextKind(HBaseAction& action, const QVariant& value)
{
    auto& insert = static_cast<AInsertText&>(action);
    const std::optional<qint64> kind = PlistInteger(value);
    if (!kind || !kInsertTextActions.Name(InsertTextActionType(*kind)))
        return;
    insert.SetAction(InsertTextActionType(*kind));
    const StyledTextSource& text = insert.GetText();
    const bool styled = AInsertTextEditor::KeepsStyles(insert.GetAction());
    if (styled && !text.IsStyled())
        insert.SetStyledText(text.GetAttributedString());
    else if (!styled && text.IsStyled())
        insert.SetPlainText(text.GetString());
}

void InsertTextKindChosen(ActionEditorPane& pane)
{
    static_cast<AInsertTextEditor&>(pane).updateTextMode();
}

constexpr ActionPaneField kInsertTextFields[] = {
    {.outlet = "actionMenu", .key = "Action", .control = ActionPaneControl::PopUpByIndex,
     .afterEdit = &InsertTextKindChosen, .get = &GetInsertTextKind, .set = &SetInsertTextKind},
};
} // namespace

void AInsertTextEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new AInsertTextEditor; });
    ActionEditorRegistry::Register(QStringLiteral("AInsertTextEditor"),
                                   [] { return std::make_unique<AInsertTextEditor>(); });
}

AInsertTextEditor::AInsertTextEditor() : mFields(*this, kInsertTextFields) {}

AInsertTextEditor::~AInsertTextEditor()
{
    if (i_text)
        i_text->setDelegate(nullptr);
}

AInsertText* AInsertTextEditor::thisMacroAction() const
{
    return TextPaneAction<AInsertText>(*this, HActionType::InsertText);
}

bool AInsertTextEditor::KeepsStyles(int32_t kind)
{
    return kind == kInsertTextByPastingStyles || kind == kInsertTextDisplayWindow;
}

void AInsertTextEditor::initializeDetailView()
{
    const AInsertText* action = thisMacroAction();
    if (!action)
        return;
    if (i_text)
    {
        const StyledTextSource& text = action->GetText();
        if (KeepsStyles(action->GetAction()) && text.IsStyled())
        {
            i_text->setActionIsAttributed(true);
            i_text->setActionAttributedStringValue(text.GetAttributedString());
        }
        else
        {
            i_text->setActionStringValue(text.GetString(), QVPreferences::ScriptFontType(0));
            // A plain text of a styled kind is stored styled at the next edit.
            if (KeepsStyles(action->GetAction()))
                i_text->setActionIsAttributed(true);
        }
        i_text->setMaximumResizeHeight(kInsertTextMaximumHeight);
        i_text->setDelegate(this);
        if (i_insertToken)
            i_insertTokenPopupMenuController = std::make_unique<InsertTokenPopupMenuController>(i_insertToken, i_text, this);
    }
    mFields.initialize();
}

void AInsertTextEditor::updateTextMode()
{
    const AInsertText* action = thisMacroAction();
    if (!action || !i_text)
        return;
    const bool styled = KeepsStyles(action->GetAction());
    if (i_text->actionIsAttributed() != styled)
        i_text->setActionIsAttributed(styled);
}

void AInsertTextEditor::setActionTextValue()
{
    AInsertText* action = thisMacroAction();
    if (!action || !i_text || !mFields.mayEdit())
        return;
    if (i_text->actionIsAttributed())
        action->SetStyledText(i_text->actionAttributedStringValue());
    else
        action->SetPlainText(i_text->actionStringValue());
    madeChange();
}

void AInsertTextEditor::doTextChanged(ActionOnChangeTextView*)
{
    setActionTextValue();
}

void AInsertTextEditor::insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController*, QWidget*)
{
    setActionTextValue();
}

std::optional<QString> AInsertTextEditor::alternateToTryButtonName()
{
    return qvr::localized(u"qvViewButton"_qs);
}

std::unique_ptr<HBaseAction> AInsertTextEditor::copyActionToTry()
{
    const AInsertText* action = thisMacroAction();
    if (!action)
        return nullptr;
    std::unique_ptr<HBaseAction> copy = action->Clone();
    auto& tried = static_cast<AInsertText&>(*copy);
    const InsertTextActionType kind = tried.GetAction();
    // Trying shows the text rather than typing or pasting it somewhere.
    if (kind != kInsertTextDisplayWindow && kind != kInsertTextDisplayBriefly && kind != kInsertTextDisplayLarge)
        tried.SetAction(kInsertTextDisplayWindow);
    return copy;
}

std::vector<QVMenuItem*> AInsertTextEditor::actionMenuExtraItemsJustGear(bool)
{
    const AInsertText* action = thisMacroAction();
    if (!action)
        return {};
    std::vector<QVMenuItem*> items;
    for (QVMenuItem* item : TokenTextEditor::ActionMenuExtraItems(this, action->GetProcessingMode()))
        items.push_back(item);
    if (action->GetAction() == kInsertTextByTyping)
    {
        items.push_back(QVMenuItem::separatorItem());
        for (QVMenuItem* item : ActionApplicationMenuController::sendToMenuItemsForController(this))
            items.push_back(item);
    }
    return items;
}

void AInsertTextEditor::doProcessingModeMenu(QObject* sender)
{
    AInsertText* action = thisMacroAction();
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!action || !item || item->tag() < kNormal || item->tag() > kNothing)
        return;
    action->SetProcessingMode(TokenTextProcessingModeType(item->tag()));
    madeChange();
}

void AInsertTextEditor::largeTextChanged()
{
    if (i_text)
        i_text->setScriptFontType(QVPreferences::ScriptFontType(0));
}

XApplicationIdentifier AInsertTextEditor::actionApplicationMenuCurrentEntry(ActionApplicationMenuController*)
{
    const AInsertText* action = thisMacroAction();
    if (action && action->GetTarget().GetKind() == kApplicationTargetSpecific)
        return action->GetTarget().GetCurrentlyTargetedApplication();
    return XApplicationIdentifier();
}

void AInsertTextEditor::actionApplicationMenuSelectApplication(ActionApplicationMenuController*,
                                                               const XApplicationIdentifier& application)
{
    AInsertText* action = thisMacroAction();
    if (!action)
        return;
    ApplicationTarget target = action->GetTarget();
    target.SetKind(kApplicationTargetSpecific);
    target.SetTargetApplication(application);
    action->SetTarget(target);
    madeChange();
}

void AInsertTextEditor::actionApplicationMenuSelectFrontApplicationEntry(ActionApplicationMenuController*)
{
    AInsertText* action = thisMacroAction();
    if (!action)
        return;
    ApplicationTarget target = action->GetTarget();
    target.SetKind(kApplicationTargetFront);
    target.SetTargetApplication(XApplicationIdentifier());
    action->SetTarget(target);
    madeChange();
}

QVWindow* AInsertTextEditor::actionApplicationMenuParentWindow()
{
    return actionDetailView() ? actionDetailView()->qvWindow() : nullptr;
}
