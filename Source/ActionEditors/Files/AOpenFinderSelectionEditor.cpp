#include "ActionEditors/Files/AOpenFinderSelectionEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Files/FilePaneSupport.h"
#include "Actions/Files/AOpenFinderSelection.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "XCAF/XErrorHandler.h"

void AOpenFinderSelectionEditor::Register()
{
    FilePaneSupport::RegisterPane<AOpenFinderSelectionEditor>();
}

AOpenFinderSelectionEditor::AOpenFinderSelectionEditor() = default;

AOpenFinderSelectionEditor::~AOpenFinderSelectionEditor()
{
    if (mApplication)
        mApplication->setController(nullptr);
}

AOpenFinderSelection* AOpenFinderSelectionEditor::thisMacroAction() const
{
    return FilePaneSupport::PaneAction<AOpenFinderSelection>(*this, HActionType::OpenFinderSelection);
}

bool AOpenFinderSelectionEditor::MayEdit() const
{
    return !qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(actionDetailView()) && owner() &&
           !owner()->reloadInProgress() && thisMacroAction();
}

void AOpenFinderSelectionEditor::initializeDetailView()
{
    const AOpenFinderSelection* action = thisMacroAction();
    if (!action || !i_applicationPopupMenu)
        return;
    mApplication = std::make_unique<ApplicationPopupMenuController>(i_applicationPopupMenu, this);
    if (action->GetTarget().GetKind() == kApplicationTargetSpecific)
        mApplication->setApplication(action->GetTargetApplication());
    else
        mApplication->selectFrontApplicationEntry();
}

void AOpenFinderSelectionEditor::applicationPopupMenuSelectApplication(ApplicationPopupMenuController*,
                                                                       const XApplicationIdentifier& application)
{
    if (!MayEdit())
        return;
    AOpenFinderSelection* action = thisMacroAction();
    ApplicationTarget target = action->GetTarget();
    target.SetKind(kApplicationTargetSpecific);
    target.SetTargetApplication(application);
    action->SetTarget(target);
    if (mApplication)
        mApplication->setApplication(application);
    madeChange();
}

void AOpenFinderSelectionEditor::applicationPopupMenuSelectFrontApplicationEntry(ApplicationPopupMenuController*)
{
    if (!MayEdit())
        return;
    AOpenFinderSelection* action = thisMacroAction();
    ApplicationTarget target = action->GetTarget();
    target.SetKind(kApplicationTargetFront);
    target.SetTargetApplication(XApplicationIdentifier());
    action->SetTarget(target);
    if (mApplication)
        mApplication->selectFrontApplicationEntry();
    madeChange();
}

std::optional<QString> AOpenFinderSelectionEditor::applicationPopupMenuSelectFrontApplicationName(
    ApplicationPopupMenuController*)
{
    return QStringLiteral("Default Application");
}
