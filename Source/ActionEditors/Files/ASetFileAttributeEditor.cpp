#include "ActionEditors/Files/ASetFileAttributeEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Files/FilePaneSupport.h"
#include "Actions/Files/ASetFileAttribute.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Files/FileAttributesEditor.h"
#include "EditorFields/Files/FileReferenceFieldController.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr FileAttributeType kSetFileAttributeMenuItems[] = {
    kFileAttributeCreationDate,     kFileAttributeModificationDate, kFileAttributeGroupName,
    kFileAttributeGroupID,          kFileAttributePosixPermissions, kFileAttributeExtensionHidden,
    kFileAttributeInvisible,        kFileAttributeHFSCreatorCode,   kFileAttributeHFSTypeCode,
    kFileAttributeTags,             kFileAttributeTagsAdd,          kFileAttributeTagsToggle,
    kFileAttributeTagsRemove,       kFileAttributeComment,
};
static_assert(std::size(kSetFileAttributeMenuItems) == 14);

void SetFileAttributeChanged(ActionEditorPane& pane)
{
    static_cast<ASetFileAttributeEditor&>(pane).afterChange();
}

// An empty field stores "", never a missing value.
constexpr ActionPaneField kSetFileAttributeFields[] = {
    {.outlet = "path", .key = "Path", .control = ActionPaneControl::FilePath, .button = "pathButton",
     .afterEdit = &SetFileAttributeChanged},
    {.outlet = "text", .key = "Text", .control = ActionPaneControl::Text, .afterEdit = &SetFileAttributeChanged},
};
} // namespace

void ASetFileAttributeEditor::Register()
{
    FilePaneSupport::RegisterPane<ASetFileAttributeEditor>();
}

const std::vector<FileAttributeType>& ASetFileAttributeEditor::MenuItems()
{
    static const std::vector<FileAttributeType> items(std::begin(kSetFileAttributeMenuItems),
                                                      std::end(kSetFileAttributeMenuItems));
    return items;
}

Completions::FieldKind ASetFileAttributeEditor::CompletionKind(bool asText, bool asCalculation)
{
    if (asText && asCalculation)
    {
        QVAssertFailed("!(asText && asCalculation)");
        return Completions::kFieldKindUnset;
    }
    if (asCalculation)
        return Completions::kFieldKindCalculation;
    if (asText)
        return Completions::kFieldKindToken;
    return Completions::kFieldKindNone;
}

ASetFileAttributeEditor::ASetFileAttributeEditor() : mFields(*this, kSetFileAttributeFields) {}

ASetFileAttributeEditor::~ASetFileAttributeEditor()
{
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}

ASetFileAttribute* ASetFileAttributeEditor::thisMacroAction() const
{
    return FilePaneSupport::PaneAction<ASetFileAttribute>(*this, HActionType::SetFileAttribute);
}

void ASetFileAttributeEditor::initializeDetailView()
{
    ASetFileAttribute* action = thisMacroAction();
    if (!action)
        return;
    if (i_attributeMenu)
        FileAttributesEditor::FillFileAttributeTypeMenu(i_attributeMenu, this, action->GetAttribute(), MenuItems());
    mFields.initialize();
    if (i_text && i_insertTokenPopupMenu)
        mInsertTokenPopupMenuController = std::make_unique<InsertTokenPopupMenuController>(i_insertTokenPopupMenu, i_text, this);
    if (i_text && i_variablePopupMenu)
    {
        mVariablePopupMenuController = std::make_unique<VariablePopupMenuController>(i_variablePopupMenu, i_text, this);
        mVariablePopupMenuController->setInsert(true);
    }
    if (i_variableTransformationDisplayView)
    {
        mDisplay = std::make_unique<VariableTransformationDisplay>(i_variableTransformationDisplayView);
        mDisplay->setDelegate(this);
    }
    afterChange();
}

void ASetFileAttributeEditor::afterChange()
{
    if (mDisplay)
        mDisplay->updateVariableTransformationDisplay();
    setActionOnChangeTextFieldFieldKind();
}

void ASetFileAttributeEditor::setActionOnChangeTextFieldFieldKind()
{
    const ASetFileAttribute* action = thisMacroAction();
    if (!action)
        return;
    bool asText = false, asCalculation = false;
    action->GetTransformationMethod(&asText, &asCalculation);
    if (auto* field = qobject_cast<ActionOnChangeTextField*>(i_text.data()))
        field->setCompletionFieldKind(CompletionKind(asText, asCalculation));
    if (i_variablePopupMenu)
        i_variablePopupMenu->setHidden(!(asCalculation && !asText));
    if (i_insertTokenPopupMenu)
        i_insertTokenPopupMenu->setHidden(!(asText && !asCalculation));
}

void ASetFileAttributeEditor::doSelectFileAttributeType(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    ASetFileAttribute* action = thisMacroAction();
    if (!mFields.mayEdit() || !item || !action || !kFileAttributeTypes.Name(FileAttributeType(item->tag())))
        return;
    action->SetAttribute(FileAttributeType(item->tag()));
    madeChange();
    afterChange();
}

void ASetFileAttributeEditor::variablePopupMenuDidSetVariable(VariablePopupMenuController*)
{
    mFields.doFieldChanged(i_text);
}

void ASetFileAttributeEditor::insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController*, QWidget*)
{
    mFields.doFieldChanged(i_text);
}

const VariableTransformationAction* ASetFileAttributeEditor::variableTransformationDisplayAction(
    VariableTransformationDisplay*)
{
    if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(actionDetailView()))
        return nullptr;
    return thisMacroAction();
}

ActionListUpdatees ASetFileAttributeEditor::actionListUpdateesOfPane()
{
    QPointer<ASetFileAttributeEditor> self(this);
    return {[self] {
        if (self && self->mDisplay)
            self->mDisplay->updateVariableTransformationDisplay();
    }};
}

void ASetFileAttributeEditor::viewListItemWillBeRemovedFromViewList()
{
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}

QObject* ASetFileAttributeEditor::detailDisclosedFirstResponder()
{
    FileReferenceFieldController* path = mFields.filePath("path");
    return path ? path->desiredFirstResponder() : nullptr;
}
