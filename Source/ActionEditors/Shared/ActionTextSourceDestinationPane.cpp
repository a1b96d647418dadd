#include "ActionEditors/Shared/ActionTextSourceDestinationPane.h"

#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/QVViewExtensions.h"
#include "XCAF/XErrorHandler.h"

ActionTextSourceDestinationPane::~ActionTextSourceDestinationPane() = default;

void ActionTextSourceDestinationPane::setupTextChoosers(const QString& sourceLabel, const QString& destinationLabel)
{
    ActionTextSource* source = paneSource();
    ActionTextDestination* destination = paneDestination();
    if (!source || !destination)
        return;
    // The holders shrink to their new chooser's height.
    i_actionTextSourceController.reset();
    i_actionTextDestinationController.reset();
    i_actionTextSourceController = ActionTextSourceController::SetupWithDelegate(
        static_cast<ActionTextSourceProtocol*>(this), i_textSourceViewHolder, sourceLabel, ActionTextSource(*source));
    i_actionTextDestinationController =
        ActionTextSourceController::SetupWithDelegate(static_cast<ActionTextDestinationProtocol*>(this),
                                                      i_textDestinationViewHolder, destinationLabel,
                                                      ActionTextDestination(*destination));
}

bool ActionTextSourceDestinationPane::mayEditTextValues() const
{
    if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(actionDetailView()))
        return false;
    return owner() && !owner()->reloadInProgress() && macroAction();
}

void ActionTextSourceDestinationPane::actionTextSourceControllerSetSource(ActionTextSourceController*,
                                                                          const ActionTextSource& source)
{
    ActionTextSource* stored = paneSource();
    ActionTextDestination* destination = paneDestination();
    if (!mayEditTextValues() || !stored || !destination)
        return;
    *stored = source;
    // A text or a calculation cannot be written back to.
    if (!source.IsValidDestination() && destination->GetSourceType() == ActionTextSourceType::kSource)
    {
        *destination = ActionTextDestination(ActionTextSourceType::kClipboard);
        if (i_actionTextDestinationController)
            i_actionTextDestinationController->setDestinationToSystemClipboard();
    }
    madeChange();
    textSourceOrDestinationChanged();
}

void ActionTextSourceDestinationPane::actionTextSourceControllerSetDestination(
    ActionTextSourceController*, const ActionTextDestination& destination)
{
    ActionTextDestination* stored = paneDestination();
    if (!mayEditTextValues() || !stored)
        return;
    *stored = destination;
    madeChange();
    textSourceOrDestinationChanged();
}

bool ActionTextSourceDestinationPane::actionTextSourceControllerIsSourceValid(ActionTextSourceController*)
{
    const ActionTextSource* source = paneSource();
    return source && source->IsValidDestination();
}

QObject* ActionTextSourceDestinationPane::sourceFirstResponderOr(QObject* fallback) const
{
    if (i_actionTextSourceController)
        if (QObject* responder = i_actionTextSourceController->desiredFirstResponder())
            return responder;
    return fallback;
}

void ActionTextSourceDestinationPane::largeTextChanged()
{
    for (const auto& chooser : {i_actionTextSourceController.get(), i_actionTextDestinationController.get()})
        if (chooser)
            chooser->largeTextChanged();
}

void ActionTextSourceDestinationPane::namedClipboardsChanged()
{
    // The row's title names the clipboards; the row refreshes it after telling the pane.
    for (const auto& chooser : {i_actionTextSourceController.get(), i_actionTextDestinationController.get()})
        if (chooser && chooser->namedClipboardPopup())
            chooser->namedClipboardPopup()->updateTitle();
}
