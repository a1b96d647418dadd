#include "ActionEditors/Files/ANewFolderEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Files/FilePaneSupport.h"
#include "Actions/Files/ANewFolder.h"
#include "EditorFields/Files/FileReferenceFieldController.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr ActionPaneField kNewFolderFields[] = {
    {.outlet = "destination", .key = "Destination", .control = ActionPaneControl::FileSavePath,
     .button = "destinationButton"},
};
} // namespace

void ANewFolderEditor::Register()
{
    FilePaneSupport::RegisterPane<ANewFolderEditor>();
}

ANewFolderEditor::ANewFolderEditor() : mFields(*this, kNewFolderFields) {}

ANewFolderEditor::~ANewFolderEditor() = default;

ANewFolder* ANewFolderEditor::thisMacroAction() const
{
    return FilePaneSupport::PaneAction<ANewFolder>(*this, HActionType::NewFolder);
}

std::vector<QVMenuItem*> ANewFolderEditor::actionMenuExtraItemsJustGear(bool)
{
    const ANewFolder* action = thisMacroAction();
    if (!action)
        return {};
    auto* item = new QVMenuItem(QStringLiteral("Create Intermediate"), QByteArrayLiteral("doCreateIntermediate:"));
    item->setTarget(this);
    item->setState(action->GetCreateIntermediate() ? QVMenuItem::OnState : QVMenuItem::OffState);
    return {item};
}

void ANewFolderEditor::doCreateIntermediate(QObject*)
{
    if (ANewFolder* action = thisMacroAction())
    {
        action->SetCreateIntermediate(!action->GetCreateIntermediate());
        madeChange();
    }
}

QObject* ANewFolderEditor::detailDisclosedFirstResponder()
{
    FileReferenceFieldController* destination = mFields.filePath("destination");
    return destination ? destination->desiredFirstResponder() : nullptr;
}
