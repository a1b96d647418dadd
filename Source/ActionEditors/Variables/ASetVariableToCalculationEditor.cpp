#include "ActionEditors/Variables/ASetVariableToCalculationEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Text/TextPaneAction.h"
#include "Actions/Variables/ASetVariableToCalculation.h"
#include "HIFramework/ContextualMenuImages.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "XCAF/XPropertyList.h"

#include <QLineEdit>

namespace
{
QVariant GetCalculationVariable(const HBaseAction& action)
{
    return static_cast<const ASetVariableToCalculation&>(action).GetVariableText();
}

void SetCalculationVariable(HBaseAction& action, const QVariant& value)
{
    static_cast<ASetVariableToCalculation&>(action).SetVariableText(PlistString(value).value_or(QString()));
}

QVariant GetCalculationFormat(const HBaseAction& action)
{
    return static_cast<const ASetVariableToCalculation&>(action).GetFormat();
}

// A pattern typed formats the result. (The check box is the pane's own: turning it off also
// drops the pattern from the saved form.)
void SetCalculationFormat(HBaseAction& action, const QVariant& value)
{
    auto& calculation = static_cast<ASetVariableToCalculation&>(action);
    calculation.SetFormat(PlistString(value).value_or(QString()));
    calculation.SetUseFormat(true);
}

bool CalculationUsesFormat(const HBaseAction& action)
{
    return static_cast<const ASetVariableToCalculation&>(action).GetUseFormat();
}

void RefreshCalculationResult(ActionEditorPane& pane)
{
    static_cast<ASetVariableToCalculationEditor&>(pane).updateResult();
}

constexpr ActionPaneField kSetVariableToCalculationFields[] = {
    // A token may name the variable; an element of a list may not.
    {.outlet = "variable",
     .key = "Variable",
     .control = ActionPaneControl::VariableName,
     .variableOptions = kPaneVariableAllowTextTokens,
     .variableMenu = "variables",
     .afterEdit = &RefreshCalculationResult,
     .get = &GetCalculationVariable,
     .set = &SetCalculationVariable},
    // The calculation: the field colours it from where it fails.
    {.outlet = "text", .key = "Text", .control = ActionPaneControl::Number, .afterEdit = &RefreshCalculationResult},
    {.outlet = "format",
     .key = "Format",
     .visible = &CalculationUsesFormat,
     .afterEdit = &RefreshCalculationResult,
     .get = &GetCalculationFormat,
     .set = &SetCalculationFormat},
};
} // namespace

void ASetVariableToCalculationEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ASetVariableToCalculationEditor; });
    ActionEditorRegistry::Register(QStringLiteral("ASetVariableToCalculationEditor"),
                                   [] { return std::make_unique<ASetVariableToCalculationEditor>(); });
}

ASetVariableToCalculationEditor::ASetVariableToCalculationEditor() : mFields(*this, kSetVariableToCalculationFields) {}

ASetVariableToCalculationEditor::~ASetVariableToCalculationEditor()
{
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}

ASetVariableToCalculation* ASetVariableToCalculationEditor::thisMacroAction() const
{
    return TextPaneAction<ASetVariableToCalculation>(*this, HActionType::SetVariableToCalculation);
}

void ASetVariableToCalculationEditor::initializeDetailView()
{
    const ASetVariableToCalculation* action = thisMacroAction();
    if (!action)
        return;
    mFields.initialize();
    if (i_useFormat)
    {
        i_useFormat->setState(action->GetUseFormat() ? 1 : 0);
        i_useFormat->setTarget(this);
        i_useFormat->setAction(QByteArrayLiteral("doUseFormatChanged:"));
    }
    if (i_formatContainer)
        RyViewAnimation::setHiddenBySliding(!action->GetUseFormat(), i_formatContainer, false);
    if (i_displayView)
    {
        mDisplay = std::make_unique<VariableTransformationDisplay>(i_displayView);
        mDisplay->setDelegate(this);
    }
    updateResult();
}

void ASetVariableToCalculationEditor::formatTurnedOn()
{
    const ASetVariableToCalculation* action = thisMacroAction();
    if (action && action->GetUseFormat() && i_format)
        i_format->lineEdit()->setFocus();
}

std::vector<QVMenuItem*> ASetVariableToCalculationEditor::actionMenuExtraItemsJustGear(bool justGear)
{
    const ASetVariableToCalculation* action = thisMacroAction();
    if (!action)
        return {};
    if (justGear)
        return {new QVMenuItem(QString())};
    auto* item = new QVMenuItem(QStringLiteral("Format Result"), "doFormatResultChanged:", QString());
    item->setTarget(this);
    item->setState(action->GetUseFormat() ? QVMenuItem::OnState : QVMenuItem::OffState);
    qvr::qvr_setContextualMenuImages(item);
    return {item};
}

void ASetVariableToCalculationEditor::doUseFormatChanged(QObject*)
{
    ASetVariableToCalculation* action = thisMacroAction();
    if (!action || !i_useFormat || !mFields.mayEdit())
        return;
    action->SetUseFormat(i_useFormat->state() != 0);
    mFields.updateVisibility();
    formatTurnedOn();
    madeChange();
    updateResult();
}

void ASetVariableToCalculationEditor::doFormatResultChanged(QObject*)
{
    ASetVariableToCalculation* action = thisMacroAction();
    if (!action || !mFields.mayEdit())
        return;
    action->SetUseFormat(!action->GetUseFormat());
    if (i_useFormat)
        i_useFormat->setState(action->GetUseFormat() ? 1 : 0);
    mFields.updateVisibility();
    if (i_formatContainer)
        RyViewAnimation::setHiddenBySliding(false, i_formatContainer, true);
    formatTurnedOn();
    madeChange();
    updateResult();
}

void ASetVariableToCalculationEditor::updateResult()
{
    if (mDisplay)
        mDisplay->updateVariableTransformationDisplay();
}

const VariableTransformationAction*
ASetVariableToCalculationEditor::variableTransformationDisplayAction(VariableTransformationDisplay*)
{
    if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(actionDetailView()))
        return nullptr;
    return thisMacroAction();
}

ActionListUpdatees ASetVariableToCalculationEditor::actionListUpdateesOfPane()
{
    QPointer<ASetVariableToCalculationEditor> self(this);
    return {[self] {
        if (self)
            self->updateResult();
    }};
}

void ASetVariableToCalculationEditor::viewListItemWillBeRemovedFromViewList()
{
    mFields.stopObserving();
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}
