#include "ActionEditors/Files/ASetFileIconEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Files/FilePaneSupport.h"
#include "Actions/Images/ASetFileIcon.h"
#include "EditorFields/Files/FileReferenceFieldController.h"
#include "HIFramework/QVLayoutLoader.h"

namespace
{
// A file or a package takes an icon here; a folder is reached by typing its path.
constexpr ActionPaneField kSetFileIconFields[] = {
    {.outlet = "path", .key = "Path", .control = ActionPaneControl::FilePath, .button = "pathButton",
     .files = ActionPaneFiles::Files},
};
} // namespace

void ASetFileIconEditor::Register()
{
    FilePaneSupport::RegisterPane<ASetFileIconEditor>();
}

ASetFileIconEditor::ASetFileIconEditor() : mFields(*this, kSetFileIconFields) {}

ASetFileIconEditor::~ASetFileIconEditor() = default;

void ASetFileIconEditor::initializeDetailView()
{
    mFields.initialize();
    HBaseAction* action = macroAction();
    const auto* icon = dynamic_cast<const ASetFileIcon*>(action);
    if (!icon)
        return;
    const bool live = owner() && !owner()->isTemporaryMacroActionForImage();
    i_actionImageSourceController = ActionImageSourceController::Setup(this, i_imageContainer, icon->GetImageSource(), live);
}

void ASetFileIconEditor::viewListItemWillBeRemovedFromViewList()
{
    mFields.stopObserving();
    if (i_actionImageSourceController)
        i_actionImageSourceController->stopObserving();
}

void ASetFileIconEditor::actionImageSourceControllerSetSource(ActionImageSourceController*, const ActionImageSource& source)
{
    if (!mFields.mayEdit())
        return;
    auto* icon = dynamic_cast<ASetFileIcon*>(owner() ? owner()->safeMacroAction() : nullptr);
    if (!icon)
        return;
    icon->SetImageSource(source);
    madeChange();
}

QObject* ASetFileIconEditor::detailDisclosedFirstResponder()
{
    FileReferenceFieldController* path = mFields.filePath("path");
    return path ? path->desiredFirstResponder() : nullptr;
}
