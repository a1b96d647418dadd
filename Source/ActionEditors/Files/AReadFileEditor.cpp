#include "ActionEditors/Files/AReadFileEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Files/FilePaneSupport.h"
#include "Actions/Files/AReadFile.h"
#include "EditorFields/Files/FileReferenceFieldController.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/RyViewAnimation.h"
#include "XCAF/XErrorHandler.h"

namespace
{
AReadFile& ReadFileOf(HBaseAction& action)
{
    return static_cast<AReadFile&>(action);
}

// Through the setter, which looks a named clipboard up again.
void SetReadFileDestination(HBaseAction& action, const QVariant& stored)
{
    if (const std::optional<ReadFileDestinationType> destination = kReadFileDestinationTypes.Find(stored))
        ReadFileOf(action).SetDestination(*destination);
}

void ReadFileDestinationChosen(ActionEditorPane& pane)
{
    static_cast<AReadFileEditor&>(pane).destinationChanged();
}

constexpr ActionPaneField kReadFileFields[] = {
    {.outlet = "source", .key = "Source", .control = ActionPaneControl::FilePath, .button = "sourceButton",
     .files = ActionPaneFiles::Files},
    {.outlet = "destinationMenu", .key = "Destination", .control = ActionPaneControl::PopUpByTag, .offset = 1,
     .afterEdit = &ReadFileDestinationChosen, .set = &SetReadFileDestination},
};
} // namespace

void AReadFileEditor::Register()
{
    FilePaneSupport::RegisterPane<AReadFileEditor>();
}

AReadFileEditor::AReadFileEditor() : mFields(*this, kReadFileFields) {}

AReadFileEditor::~AReadFileEditor()
{
    if (mNamedClipboard)
        mNamedClipboard->setController(nullptr);
}

AReadFile* AReadFileEditor::thisMacroAction() const
{
    return FilePaneSupport::PaneAction<AReadFile>(*this, HActionType::ReadFile);
}

void AReadFileEditor::initializeDetailView()
{
    AReadFile* action = thisMacroAction();
    if (!action)
        return;
    if (i_namedClipboardPopupMenu)
        mNamedClipboard = std::make_unique<NamedClipboardPopupMenuController>(i_namedClipboardPopupMenu, this);
    mFields.initialize();
    if (i_variable)
    {
        i_variable->setStringValue(action->GetVariable());
        i_variable->setTarget(this);
        i_variable->setAction(QByteArrayLiteral("doVariableChanged:"));
        if (i_variablePopupMenu)
            mVariablePopupMenuController = std::make_unique<VariablePopupMenuController>(i_variablePopupMenu, i_variable, this);
    }
    if (mNamedClipboard && action->GetDestination() == kReadFileDestinationNamedClipboard)
        mNamedClipboard->setNamedClipboardUID(action->GetClipboardUID());
    updateWindowVisibles();
}

void AReadFileEditor::destinationChanged()
{
    AReadFile* action = thisMacroAction();
    if (!action)
        return;
    if (mNamedClipboard && action->GetDestination() == kReadFileDestinationNamedClipboard)
        mNamedClipboard->setNamedClipboardUID(action->GetClipboardUID());
    updateWindowVisibles();
}

void AReadFileEditor::updateWindowVisibles()
{
    const AReadFile* action = thisMacroAction();
    if (!action)
        return;
    if (i_variableView)
        RyViewAnimation::setHiddenBySliding(action->GetDestination() != kReadFileDestinationVariable, i_variableView, true);
    if (i_namedClipboardPopupMenu)
        i_namedClipboardPopupMenu->setHidden(action->GetDestination() != kReadFileDestinationNamedClipboard);
}

void AReadFileEditor::doVariableChanged(QObject*)
{
    FilePaneSupport::VariableFieldEdited(*this, i_variable, [this](const QString& name) {
        if (AReadFile* action = thisMacroAction())
            action->SetVariable(name);
    });
}

void AReadFileEditor::variablePopupMenuDidSetVariable(VariablePopupMenuController*)
{
    doVariableChanged(i_variable);
}

void AReadFileEditor::namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController*, const QString& uid)
{
    if (!mFields.mayEdit())
        return;
    if (AReadFile* action = thisMacroAction())
    {
        action->SetClipboardUID(uid);
        madeChange();
    }
}

void AReadFileEditor::namedClipboardsChanged()
{
    if (mNamedClipboard)
        mNamedClipboard->updateTitle();
}

QObject* AReadFileEditor::detailDisclosedFirstResponder()
{
    FileReferenceFieldController* source = mFields.filePath("source");
    return source ? source->desiredFirstResponder() : nullptr;
}
