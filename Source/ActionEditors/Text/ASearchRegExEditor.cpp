#include "ActionEditors/Text/ASearchRegExEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Text/TextPaneAction.h"
#include "Actions/Text/ASearchRegEx.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
constexpr ActionPaneField kSearchRegExFields[] = {
    {.outlet = "menu", .key = "Action", .control = ActionPaneControl::PopUpByIndex},
};
} // namespace

void ASearchRegExEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ASearchRegExEditor; });
    SearchVariableCaptureEntryController::InstallClasses();
    ActionEditorRegistry::Register(QStringLiteral("ASearchRegExEditor"),
                                   [] { return std::make_unique<ASearchRegExEditor>(); });
}

ASearchRegExEditor::ASearchRegExEditor() : mFields(*this, kSearchRegExFields) {}

ASearchRegExEditor::~ASearchRegExEditor()
{
    if (i_searchVariableCaptureController)
        i_searchVariableCaptureController->setDelegate(nullptr);
}

ASearchRegEx* ASearchRegExEditor::thisMacroAction() const
{
    return TextPaneAction<ASearchRegEx>(*this, HActionType::SearchRegEx);
}

bool ASearchRegExEditor::mayEdit() const
{
    return mFields.mayEdit();
}

void ASearchRegExEditor::initializeDetailView()
{
    const ASearchRegEx* action = thisMacroAction();
    if (!action)
        return;
    i_actionTextSourceController = ActionTextSourceController::SetupWithDelegate(
        static_cast<ActionTextSourceProtocol*>(this), i_textSourceViewHolder, qvr::localized(u"Search"_qs),
        ActionTextSource(action->Source()));
    mFields.initialize();
    if (i_search)
    {
        i_search->setStringValue(action->GetSearch());
        i_search->setTarget(this);
        i_search->setAction(QByteArrayLiteral("doTextChanged:"));
        if (i_insertToken)
            i_insertTokenPopupMenuController = std::make_unique<InsertTokenPopupMenuController>(i_insertToken, i_search, this);
    }
    if (i_captureList)
    {
        i_searchVariableCaptureController = std::make_unique<SearchVariableCaptureController>(i_captureList, this);
        i_searchVariableCaptureController->setVariableList(action->GetCaptures(), action->RequiredCaptureCount());
    }
}

QObject* ASearchRegExEditor::detailDisclosedFirstResponder()
{
    if (i_actionTextSourceController)
        if (QObject* responder = i_actionTextSourceController->desiredFirstResponder())
            return responder;
    return i_search;
}

void ASearchRegExEditor::doTextChanged(QObject*)
{
    ASearchRegEx* action = thisMacroAction();
    if (!action || !i_search || !mayEdit())
        return;
    action->SetSearch(i_search->stringValue());
    // A pattern that does not compile needs no rows: the rows and their names stay.
    if (i_searchVariableCaptureController)
    {
        i_searchVariableCaptureController->setRequiredCaptureCount(action->RequiredCaptureCount());
        action->SetCaptures(i_searchVariableCaptureController->variableList());
    }
    madeChange();
    actionListUpdaterUpdate();
}

void ASearchRegExEditor::insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController*, QWidget*)
{
    doTextChanged(i_search);
}

void ASearchRegExEditor::actionTextSourceControllerSetSource(ActionTextSourceController*,
                                                             const ActionTextSource& source)
{
    ASearchRegEx* action = thisMacroAction();
    if (!action || !mayEdit())
        return;
    action->Source() = source;
    madeChange();
    actionListUpdaterUpdate();
}

void ASearchRegExEditor::searchVariableCaptureControllerSetVariableList(SearchVariableCaptureController*,
                                                                        const QStringList& names)
{
    ASearchRegEx* action = thisMacroAction();
    if (!action || !mayEdit())
        return;
    action->SetCaptures(names);
    madeChange();
}

std::optional<QStringList> ASearchRegExEditor::searchVariableCaptureControllerCurrentResults(
    SearchVariableCaptureController*)
{
    const ASearchRegEx* action = thisMacroAction();
    if (!action)
        return std::nullopt;
    return action->GetCurrentResults();
}

int ASearchRegExEditor::searchVariableCaptureControllerIsAvailable(SearchVariableCaptureController*)
{
    const ASearchRegEx* action = thisMacroAction();
    if (!action)
        return 1;
    return int(action->Source().AvailableInEditor());
}

void ASearchRegExEditor::actionListUpdaterUpdate()
{
    if (i_searchVariableCaptureController && owner() && !owner()->isTemporaryMacroActionForImage())
        i_searchVariableCaptureController->updateResults();
}

void ASearchRegExEditor::largeTextChanged()
{
    if (i_actionTextSourceController)
        i_actionTextSourceController->largeTextChanged();
}

void ASearchRegExEditor::namedClipboardsChanged()
{
    if (i_actionTextSourceController && i_actionTextSourceController->namedClipboardPopup())
        i_actionTextSourceController->namedClipboardPopup()->updateTitle();
}

void ASearchRegExEditor::viewListItemWillBeRemovedFromViewList()
{
    if (i_searchVariableCaptureController)
        i_searchVariableCaptureController->setDelegate(nullptr);
}
