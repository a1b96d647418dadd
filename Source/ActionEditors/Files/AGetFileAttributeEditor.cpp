#include "ActionEditors/Files/AGetFileAttributeEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Files/FilePaneSupport.h"
#include "Actions/Files/AGetFileAttribute.h"
#include "EditorFields/Files/FileAttributesEditor.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr FileAttributeType kGetFileAttributeMenuItems[] = {
    kFileAttributeFileType,         kFileAttributeFileSize,        kFileAttributeCreationDate,
    kFileAttributeModificationDate, kFileAttributeAddedDate,       kFileAttributeLastUsedDate,
    kFileAttributeDownloadedDate,   kFileAttributeWhereFrom,       kFileAttributeOwnerName,
    kFileAttributeOwnerID,          kFileAttributeGroupName,       kFileAttributeGroupID,
    kFileAttributePosixPermissions, kFileAttributeExtensionHidden, kFileAttributeInvisible,
    kFileAttributeHFSCreatorCode,   kFileAttributeHFSTypeCode,     kFileAttributeContentType,
    kFileAttributeContentKind,      kFileAttributeTags,            kFileAttributeComment,
    kFileAttributeParent,           kFileAttributeName,            kFileAttributeBaseName,
    kFileAttributeExtension,        kFileAttributeDisplayName,
};
static_assert(std::size(kGetFileAttributeMenuItems) == 26);

void GetFileAttributePathStored(ActionEditorPane& pane)
{
    static_cast<AGetFileAttributeEditor&>(pane).updateVariableTransformationDisplay();
}

constexpr ActionPaneField kGetFileAttributeFields[] = {
    {.outlet = "path", .key = "Path", .control = ActionPaneControl::FilePath, .button = "pathButton",
     .afterEdit = &GetFileAttributePathStored},
};
} // namespace

void AGetFileAttributeEditor::Register()
{
    FilePaneSupport::RegisterPane<AGetFileAttributeEditor>();
}

const std::vector<FileAttributeType>& AGetFileAttributeEditor::MenuItems()
{
    static const std::vector<FileAttributeType> items(std::begin(kGetFileAttributeMenuItems),
                                                      std::end(kGetFileAttributeMenuItems));
    return items;
}

AGetFileAttributeEditor::AGetFileAttributeEditor() : mFields(*this, kGetFileAttributeFields) {}

AGetFileAttributeEditor::~AGetFileAttributeEditor()
{
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}

AGetFileAttribute* AGetFileAttributeEditor::thisMacroAction() const
{
    return FilePaneSupport::PaneAction<AGetFileAttribute>(*this, HActionType::GetFileAttribute);
}

void AGetFileAttributeEditor::initializeDetailView()
{
    AGetFileAttribute* action = thisMacroAction();
    if (!action)
        return;
    if (i_attributeMenu)
    {
        FileAttributesEditor::FillFileAttributeTypeMenu(i_attributeMenu, this, action->GetAttribute(), MenuItems());
        qvr::qvr_resizePopUpButtonHorizontallyToFit(i_attributeMenu);
    }
    mFields.initialize();
    if (i_variable)
    {
        i_variable->setStringValue(action->GetVariable().value_or(QString()));
        i_variable->setTarget(this);
        i_variable->setAction(QByteArrayLiteral("doVariableChanged:"));
        if (i_variablePopupMenu)
            mVariablePopupMenuController = std::make_unique<VariablePopupMenuController>(i_variablePopupMenu, i_variable, this);
    }
    if (i_variableTransformationDisplayView)
    {
        mDisplay = std::make_unique<VariableTransformationDisplay>(i_variableTransformationDisplayView);
        mDisplay->setDelegate(this);
    }
    updateVariableTransformationDisplay();
}

void AGetFileAttributeEditor::doSelectFileAttributeType(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    AGetFileAttribute* action = thisMacroAction();
    if (!mFields.mayEdit() || !item || !action || !kFileAttributeTypes.Name(FileAttributeType(item->tag())))
        return;
    action->SetAttribute(FileAttributeType(item->tag()));
    if (i_attributeMenu)
        qvr::qvr_resizePopUpButtonHorizontallyToFit(i_attributeMenu);
    madeChange();
    updateVariableTransformationDisplay();
}

void AGetFileAttributeEditor::doVariableChanged(QObject*)
{
    FilePaneSupport::VariableFieldEdited(*this, i_variable, [this](const QString& name) {
        if (AGetFileAttribute* action = thisMacroAction())
            action->SetVariable(name);
    });
    updateVariableTransformationDisplay();
}

void AGetFileAttributeEditor::variablePopupMenuDidSetVariable(VariablePopupMenuController*)
{
    doVariableChanged(i_variable);
}

void AGetFileAttributeEditor::updateVariableTransformationDisplay()
{
    if (mDisplay)
        mDisplay->updateVariableTransformationDisplay();
}

const VariableTransformationAction* AGetFileAttributeEditor::variableTransformationDisplayAction(
    VariableTransformationDisplay*)
{
    if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(actionDetailView()))
        return nullptr;
    return thisMacroAction();
}

ActionListUpdatees AGetFileAttributeEditor::actionListUpdateesOfPane()
{
    QPointer<AGetFileAttributeEditor> self(this);
    return {[self] {
        if (self)
            self->updateVariableTransformationDisplay();
    }};
}

void AGetFileAttributeEditor::viewListItemWillBeRemovedFromViewList()
{
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}
