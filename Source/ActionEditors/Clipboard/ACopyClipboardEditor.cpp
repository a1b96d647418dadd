#include "ActionEditors/Clipboard/ACopyClipboardEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Clipboard/ClipboardPaneTargets.h"
#include "Actions/Clipboard/ACopyClipboard.h"
#include "HIFramework/QVLayoutLoader.h"

namespace
{
// The keys of a clipboard target all begin with its prefix.
constexpr ActionPaneField kCopyClipboardFields[] = {
    {.outlet = "sourceNamedClipboard",
     .key = "Source",
     .control = ActionPaneControl::NamedClipboard,
     .clipboards = kClipboardPaneClipboards,
     .get = &GetPaneClipboardTarget<ACopyClipboard, &ACopyClipboard::GetSource>,
     .set = &SetPaneClipboardTarget<ACopyClipboard, &ACopyClipboard::GetSource, &ACopyClipboard::SetSource>},
    {.outlet = "destinationNamedClipboard",
     .key = "Target",
     .control = ActionPaneControl::NamedClipboard,
     .clipboards = kClipboardPaneClipboards,
     .get = &GetPaneClipboardTarget<ACopyClipboard, &ACopyClipboard::GetTarget>,
     .set = &SetPaneClipboardTarget<ACopyClipboard, &ACopyClipboard::GetTarget, &ACopyClipboard::SetTarget>},
};
} // namespace

void ACopyClipboardEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ACopyClipboardEditor; });
    ActionEditorRegistry::Register(QStringLiteral("ACopyClipboardEditor"),
                                   [] { return std::make_unique<ACopyClipboardEditor>(); });
}

ACopyClipboardEditor::ACopyClipboardEditor() : mFields(*this, kCopyClipboardFields) {}

ACopyClipboardEditor::~ACopyClipboardEditor() = default;

void ACopyClipboardEditor::initializeDetailView()
{
    HBaseAction* action = macroAction();
    if (!action || action->GetActionType() != HActionType::CopyClipboard)
        return;
    mFields.initialize();
}
