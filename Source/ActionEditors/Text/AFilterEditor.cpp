#include "ActionEditors/Text/AFilterEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Text/TextPaneAction.h"
#include "Actions/Text/AFilter.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"

void AFilterEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new AFilterEditor; });
    ActionEditorRegistry::Register(QStringLiteral("AFilterEditor"), [] { return std::make_unique<AFilterEditor>(); });
}

AFilterEditor::AFilterEditor() = default;

AFilterEditor::~AFilterEditor()
{
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}

AFilter* AFilterEditor::thisMacroAction() const
{
    return TextPaneAction<AFilter>(*this, HActionType::Filter);
}

ActionTextSource* AFilterEditor::paneSource()
{
    AFilter* action = thisMacroAction();
    return action ? &action->Source() : nullptr;
}

ActionTextDestination* AFilterEditor::paneDestination()
{
    AFilter* action = thisMacroAction();
    return action ? &action->Destination() : nullptr;
}

const QString& AFilterEditor::RemoveStylesWarning()
{
    static const QString warning = QStringLiteral(
        "This action is configured to Remvoe Styles, but the source can never have any styled text, so it will never "
        "do anything except copy the source text to the destination.");
    return warning;
}

void AFilterEditor::initializeDetailView()
{
    const AFilter* action = thisMacroAction();
    if (!action)
        return;
    setupTextChoosers(qvr::localized(u"Filter"_qs), qvr::localized(u"to"_qs));
    if (i_filterPopUp)
    {
        i_filterPopupMenu = std::make_unique<FilterTextPopupMenuController>(i_filterPopUp, this);
        i_filterPopupMenu->setInitialAction(int32_t(action->GetFilter()));
    }
    if (i_displayView)
    {
        mDisplay = std::make_unique<VariableTransformationDisplay>(i_displayView);
        mDisplay->setDelegate(this);
    }
    updateResult();
    updateWarning();
}

QObject* AFilterEditor::detailDisclosedFirstResponder()
{
    return sourceFirstResponderOr(i_actionTextDestinationController ? i_actionTextDestinationController->desiredFirstResponder()
                                                                    : nullptr);
}

void AFilterEditor::filterTextPopupMenuSelectAction(FilterTextPopupMenuController*, int32_t filter)
{
    AFilter* action = thisMacroAction();
    if (!action || !mayEditTextValues() || filter < 0 || filter >= FilterText::kCount)
        return;
    action->SetFilter(FilterText::Action(filter));
    madeChange();
    textSourceOrDestinationChanged();
}

void AFilterEditor::textSourceOrDestinationChanged()
{
    updateResult();
    updateWarning();
}

void AFilterEditor::updateWarning()
{
    const AFilter* action = thisMacroAction();
    if (!action || !owner())
        return;
    if (action->GetFilter() == FilterText::Action(0) && action->Source().WantsPlainText())
        owner()->setWarning(RemoveStylesWarning());
    else
        owner()->setWarning(std::nullopt);
}

void AFilterEditor::updateResult()
{
    if (mDisplay)
        mDisplay->updateVariableTransformationDisplay();
}

const VariableTransformationAction* AFilterEditor::variableTransformationDisplayAction(VariableTransformationDisplay*)
{
    if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(actionDetailView()))
        return nullptr;
    return thisMacroAction();
}

ActionListUpdatees AFilterEditor::actionListUpdateesOfPane()
{
    QPointer<AFilterEditor> self(this);
    return {[self] {
        if (self)
            self->updateResult();
    }};
}

void AFilterEditor::viewListItemWillBeRemovedFromViewList()
{
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}
