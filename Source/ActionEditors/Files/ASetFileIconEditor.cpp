#include "ActionEditors/Files/ASetFileIconEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Files/FilePaneSupport.h"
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

QObject* ASetFileIconEditor::detailDisclosedFirstResponder()
{
    FileReferenceFieldController* path = mFields.filePath("path");
    return path ? path->desiredFirstResponder() : nullptr;
}
