#include "ActionEditors/Clipboard/ASetClipboardToImageEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Clipboard/ClipboardPaneTargets.h"
#include "Actions/Clipboard/ASetClipboardToImage.h"
#include "HIFramework/QVLayoutLoader.h"

namespace
{
constexpr ActionPaneField kSetClipboardToImageFields[] = {
    {.outlet = "targetNamedClipboard",
     .key = "Target",
     .control = ActionPaneControl::NamedClipboard,
     .clipboards = kClipboardPaneClipboards,
     .get = &GetPaneClipboardTarget<ASetClipboardToImage, &ASetClipboardToImage::GetTarget>,
     .set = &SetPaneClipboardTarget<ASetClipboardToImage, &ASetClipboardToImage::GetTarget,
                                    &ASetClipboardToImage::SetTarget>},
};
} // namespace

void ASetClipboardToImageEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ASetClipboardToImageEditor; });
    ActionEditorRegistry::Register(QStringLiteral("ASetClipboardToImageEditor"),
                                   [] { return std::make_unique<ASetClipboardToImageEditor>(); });
}

ASetClipboardToImageEditor::ASetClipboardToImageEditor() : mFields(*this, kSetClipboardToImageFields) {}

ASetClipboardToImageEditor::~ASetClipboardToImageEditor() = default;

void ASetClipboardToImageEditor::initializeDetailView()
{
    HBaseAction* action = macroAction();
    if (!action || action->GetActionType() != HActionType::SetClipboardToImage)
        return;
    mFields.initialize();
    const bool live = owner() && !owner()->isTemporaryMacroActionForImage();
    i_actionImageSourceController = ActionImageSourceController::Setup(
        this, i_imageContainer, static_cast<const ASetClipboardToImage&>(*action).GetSource(), live);
}

QObject* ASetClipboardToImageEditor::detailDisclosedFirstResponder()
{
    return i_actionImageSourceController ? i_actionImageSourceController->desiredFirstResponder() : nullptr;
}

void ASetClipboardToImageEditor::viewListItemWillBeRemovedFromViewList()
{
    mFields.stopObserving();
    if (i_actionImageSourceController)
        i_actionImageSourceController->stopObserving();
}

void ASetClipboardToImageEditor::actionImageSourceControllerSetSource(ActionImageSourceController*,
                                                                      const ActionImageSource& source)
{
    if (!mFields.mayEdit())
        return;
    static_cast<ASetClipboardToImage&>(*owner()->safeMacroAction()).Source() = source;
    madeChange();
}
