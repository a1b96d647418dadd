#include "ActionEditors/Clipboard/ASetClipboardToFileReferenceEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Clipboard/ClipboardPaneTargets.h"
#include "Actions/Clipboard/ASetClipboardToFileReference.h"
#include "HIFramework/QVLayoutLoader.h"

namespace
{
constexpr ActionPaneField kSetClipboardToFileReferenceFields[] = {
    {.outlet = "targetNamedClipboard",
     .key = "Target",
     .control = ActionPaneControl::NamedClipboard,
     .clipboards = kClipboardPaneClipboards,
     .get = &GetPaneClipboardTarget<ASetClipboardToFileReference, &ASetClipboardToFileReference::GetTarget>,
     .set = &SetPaneClipboardTarget<ASetClipboardToFileReference, &ASetClipboardToFileReference::GetTarget,
                                    &ASetClipboardToFileReference::SetTarget>},
};
} // namespace

void ASetClipboardToFileReferenceEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject,
                                       [] { return new ASetClipboardToFileReferenceEditor; });
    ActionEditorRegistry::Register(QStringLiteral("ASetClipboardToFileReferenceEditor"),
                                   [] { return std::make_unique<ASetClipboardToFileReferenceEditor>(); });
}

ASetClipboardToFileReferenceEditor::ASetClipboardToFileReferenceEditor()
    : mFields(*this, kSetClipboardToFileReferenceFields)
{
}

ASetClipboardToFileReferenceEditor::~ASetClipboardToFileReferenceEditor() = default;

void ASetClipboardToFileReferenceEditor::initializeDetailView()
{
    HBaseAction* action = macroAction();
    if (!action || action->GetActionType() != HActionType::SetClipboardToFileReference)
        return;
    mFields.initialize();
    if (i_path && i_pathButton && !i_pathFileReferenceController)
    {
        i_pathFileReferenceController = new FileReferenceButtonController(this, i_path, i_pathButton);
        i_pathFileReferenceController->setParent(this);
    }
    if (i_pathFileReferenceController)
        i_pathFileReferenceController->setPath(
            static_cast<const ASetClipboardToFileReference&>(*action).GetPath());
}

QObject* ASetClipboardToFileReferenceEditor::detailDisclosedFirstResponder()
{
    return i_pathFileReferenceController ? i_pathFileReferenceController->desiredFirstResponder() : nullptr;
}

void ASetClipboardToFileReferenceEditor::fileReferenceButtonSetPath(FileReferenceButtonController*,
                                                                    const QString& path)
{
    if (!mFields.mayEdit())
        return;
    static_cast<ASetClipboardToFileReference&>(*owner()->safeMacroAction()).SetPath(path);
    madeChange();
}
