#include "ActionEditors/Variables/ASetVariableToTextEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Text/TextPaneAction.h"
#include "Actions/Variables/ASetVariableToText.h"
#include "EditorFields/ActionEnumMenuExtra.h"
#include "EditorFields/TokenTextEditor.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr int kSetVariableToTextMaximumHeight = 400;

QVariant GetTextTargetVariable(const HBaseAction& action)
{
    return static_cast<const ASetVariableToText&>(action).GetVariableText();
}

void SetTextTargetVariable(HBaseAction& action, const QVariant& value)
{
    static_cast<ASetVariableToText&>(action).SetVariableText(PlistString(value).value_or(QString()));
}

void TextTargetVariableChanged(ActionEditorPane& pane)
{
    static_cast<ASetVariableToTextEditor&>(pane).updateResult();
}

constexpr ActionPaneField kSetVariableToTextFields[] = {
    // An element of a list variable and a name made of tokens are both targets; no name is not.
    {.outlet = "variable",
     .key = "Variable",
     .control = ActionPaneControl::VariableName,
     .variableOptions = kPaneVariableAllowIndex | kPaneVariableAllowTextTokens,
     .variableMenu = "variables",
     .afterEdit = &TextTargetVariableChanged,
     .get = &GetTextTargetVariable,
     .set = &SetTextTargetVariable},
};

QString WhereName(SetVariableToTextWhereType where)
{
    return QString::fromLatin1(kSetVariableToTextWhereTypeNames[std::clamp<int>(where, 0, 2)]);
}
} // namespace

void ASetVariableToTextEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ASetVariableToTextEditor; });
    ActionEditorRegistry::Register(QStringLiteral("ASetVariableToTextEditor"),
                                   [] { return std::make_unique<ASetVariableToTextEditor>(); });
}

ASetVariableToTextEditor::ASetVariableToTextEditor() : mFields(*this, kSetVariableToTextFields) {}

ASetVariableToTextEditor::~ASetVariableToTextEditor()
{
    if (i_text)
        i_text->setDelegate(nullptr);
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}

ASetVariableToText* ASetVariableToTextEditor::thisMacroAction() const
{
    return TextPaneAction<ASetVariableToText>(*this, HActionType::SetVariableToText);
}

void ASetVariableToTextEditor::initializeDetailView()
{
    const ASetVariableToText* action = thisMacroAction();
    if (!action)
        return;
    mFields.initialize();
    if (i_text)
    {
        i_text->setActionStringValue(action->GetText(), QVPreferences::ScriptFontType(0));
        i_text->setMaximumResizeHeight(kSetVariableToTextMaximumHeight);
        i_text->setDelegate(this);
        if (i_insertToken)
            i_insertTokenPopupMenuController = std::make_unique<InsertTokenPopupMenuController>(i_insertToken, i_text, this);
    }
    updateLabels();
    if (i_displayView)
    {
        mDisplay = std::make_unique<VariableTransformationDisplay>(i_displayView);
        mDisplay->setDelegate(this);
    }
    updateResult();
}

void ASetVariableToTextEditor::changed()
{
    madeChange();
    updateResult();
}

void ASetVariableToTextEditor::doTextChanged(ActionOnChangeTextView*)
{
    ASetVariableToText* action = thisMacroAction();
    if (!action || !i_text || !mFields.mayEdit())
        return;
    action->SetText(i_text->actionStringValue());
    changed();
}

void ASetVariableToTextEditor::insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController*, QWidget*)
{
    doTextChanged(i_text);
}

void ASetVariableToTextEditor::updateLabels()
{
    const ASetVariableToText* action = thisMacroAction();
    if (!action)
        return;
    const QString where = WhereName(action->GetWhere());
    if (i_setLabel)
    {
        i_setLabel->setStringValue(qvr::localized(QStringLiteral("SetVariableToTextSetLabel") + where));
        i_setLabel->sizeToFit();
    }
    if (i_toLabel)
    {
        i_toLabel->setStringValue(qvr::localized(QStringLiteral("SetVariableToTextToLabel") + where));
        i_toLabel->sizeToFit();
    }
}

std::vector<QVMenuItem*> ASetVariableToTextEditor::actionMenuExtraItemsJustGear(bool justGear)
{
    const ASetVariableToText* action = thisMacroAction();
    if (!action)
        return {};
    if (justGear)
        return {new QVMenuItem(QString())};
    std::vector<QVMenuItem*> items;
    for (QVMenuItem* item : TokenTextEditor::ActionMenuExtraItems(this, action->GetProcessingMode()))
        items.push_back(item);
    items.push_back(QVMenuItem::separatorItem());
    static const QStringList names = {QStringLiteral("Prepend"), QStringLiteral("Set"), QStringLiteral("Append")};
    for (QVMenuItem* item : ActionEnumMenuExtra::Items<SetVariableToTextWhereType>(
             this, "doWhereMenu:", action->GetWhere(), QStringLiteral("SetVariableToTextWhereMenu"), names))
        items.push_back(item);
    return items;
}

void ASetVariableToTextEditor::doProcessingModeMenu(QObject* sender)
{
    ASetVariableToText* action = thisMacroAction();
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!action || !item || item->tag() < kNormal || item->tag() > kNothing || !mFields.mayEdit())
        return;
    action->SetProcessingMode(TokenTextProcessingModeType(item->tag()));
    changed();
}

void ASetVariableToTextEditor::doWhereMenu(QObject* sender)
{
    ASetVariableToText* action = thisMacroAction();
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!action || !item || item->tag() < kSetVariableToTextPrepend || item->tag() > kSetVariableToTextAppend ||
        !mFields.mayEdit())
        return;
    action->SetWhere(SetVariableToTextWhereType(item->tag()));
    updateLabels();
    changed();
}

void ASetVariableToTextEditor::largeTextChanged()
{
    if (i_text)
        i_text->setScriptFontType(QVPreferences::ScriptFontType(0));
}

void ASetVariableToTextEditor::updateResult()
{
    if (mDisplay)
        mDisplay->updateVariableTransformationDisplay();
}

const VariableTransformationAction*
ASetVariableToTextEditor::variableTransformationDisplayAction(VariableTransformationDisplay*)
{
    if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(actionDetailView()))
        return nullptr;
    return thisMacroAction();
}

ActionListUpdatees ASetVariableToTextEditor::actionListUpdateesOfPane()
{
    QPointer<ASetVariableToTextEditor> self(this);
    return {[self] {
        if (self)
            self->updateResult();
    }};
}

void ASetVariableToTextEditor::viewListItemWillBeRemovedFromViewList()
{
    mFields.stopObserving();
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}
