#include "ActionEditors/Files/ASplitPathEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Files/FilePaneSupport.h"
#include "Actions/Files/ASplitPath.h"
#include "EditorFields/Files/FileReferenceFieldController.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const ASplitPath& SplitPathOf(const HBaseAction& action)
{
    return static_cast<const ASplitPath&>(action);
}

enum SplitPathPart
{
    kSplitPathParent,
    kSplitPathFileName,
    kSplitPathBaseName,
    kSplitPathExtension,
};

template <SplitPathPart Part>
QVariant GetSplitPathVariable(const HBaseAction& action)
{
    const ASplitPath& split = SplitPathOf(action);
    switch (Part)
    {
    case kSplitPathParent:
        return split.GetParentVariable();
    case kSplitPathFileName:
        return split.GetFileNameVariable();
    case kSplitPathBaseName:
        return split.GetBaseNameVariable();
    case kSplitPathExtension:
        return split.GetExtensionVariable();
    }
    return QString();
}

// The four names are stored together; each field changes its own.
template <SplitPathPart Part>
void SetSplitPathVariable(HBaseAction& action, const QVariant& value)
{
    auto& split = static_cast<ASplitPath&>(action);
    QString names[] = {split.GetParentVariable(), split.GetFileNameVariable(), split.GetBaseNameVariable(),
                       split.GetExtensionVariable()};
    names[Part] = PlistString(value).value_or(QString());
    split.SetVariables(names[0], names[1], names[2], names[3]);
}

void SplitPathChanged(ActionEditorPane& pane)
{
    static_cast<ASplitPathEditor&>(pane).updateResults();
}

constexpr ActionPaneField kSplitPathFields[] = {
    {.outlet = "path", .key = "Path", .control = ActionPaneControl::FilePath, .button = "pathButton",
     .afterEdit = &SplitPathChanged},
    {.outlet = "parent", .key = "Parent", .afterEdit = &SplitPathChanged,
     .get = &GetSplitPathVariable<kSplitPathParent>, .set = &SetSplitPathVariable<kSplitPathParent>},
    {.outlet = "fileName", .key = "FileName", .afterEdit = &SplitPathChanged,
     .get = &GetSplitPathVariable<kSplitPathFileName>, .set = &SetSplitPathVariable<kSplitPathFileName>},
    {.outlet = "baseName", .key = "BaseName", .afterEdit = &SplitPathChanged,
     .get = &GetSplitPathVariable<kSplitPathBaseName>, .set = &SetSplitPathVariable<kSplitPathBaseName>},
    {.outlet = "extension", .key = "Extension", .afterEdit = &SplitPathChanged,
     .get = &GetSplitPathVariable<kSplitPathExtension>, .set = &SetSplitPathVariable<kSplitPathExtension>},
};
} // namespace

void ASplitPathEditor::Register()
{
    FilePaneSupport::RegisterPane<ASplitPathEditor>();
}

ASplitPathEditor::ASplitPathEditor() : mFields(*this, kSplitPathFields) {}

ASplitPathEditor::~ASplitPathEditor() = default;

ASplitPath* ASplitPathEditor::thisMacroAction() const
{
    return FilePaneSupport::PaneAction<ASplitPath>(*this, HActionType::SplitPath);
}

void ASplitPathEditor::initializeDetailView()
{
    if (!thisMacroAction())
        return;
    mFields.initialize();
    const std::pair<QVPopUpButton*, QVTextField*> popUps[] = {{i_parentPopupMenu, i_parent},
                                                              {i_fileNamePopupMenu, i_fileName},
                                                              {i_baseNamePopupMenu, i_baseName},
                                                              {i_extensionPopupMenu, i_extension}};
    for (const auto& [popUp, field] : popUps)
        if (popUp && field)
            mVariablePopupMenuControllers.push_back(std::make_unique<VariablePopupMenuController>(popUp, field, this));
    updateResults();
}

void ASplitPathEditor::updateResults()
{
    const ASplitPath* action = thisMacroAction();
    if (!action)
        return;
    const std::optional<ASplitPathResult> result = action->GetCurrentResult();
    const std::pair<QVTextView*, QString> parts[] = {
        {i_parentResult, result ? result->GetParent() : QString()},
        {i_fileNameResult, result ? result->GetFileName() : QString()},
        {i_baseNameResult, result ? result->GetBaseName() : QString()},
        {i_extensionResult, result ? result->GetExtension() : QString()},
    };
    for (const auto& [view, part] : parts)
        if (view && view->string() != part)
            view->setString(part);
}

void ASplitPathEditor::variablePopupMenuDidSetVariable(VariablePopupMenuController* controller)
{
    // The name went into the pop-up's own field: as an edit of that field.
    const std::pair<QVPopUpButton*, QVTextField*> popUps[] = {{i_parentPopupMenu, i_parent},
                                                              {i_fileNamePopupMenu, i_fileName},
                                                              {i_baseNamePopupMenu, i_baseName},
                                                              {i_extensionPopupMenu, i_extension}};
    for (const auto& [popUp, field] : popUps)
        if (controller && popUp && controller->button() == popUp)
            mFields.doFieldChanged(field);
}

std::vector<QVMenuItem*> ASplitPathEditor::actionMenuExtraItemsJustGear(bool)
{
    const ASplitPath* action = thisMacroAction();
    if (!action)
        return {};
    auto* item = new QVMenuItem(QStringLiteral("Abbreviate Parent With Tilde"), QByteArrayLiteral("doAbbreviateWithTilde:"));
    item->setTarget(this);
    item->setState(action->GetAbbreviateWithTilde() ? QVMenuItem::OnState : QVMenuItem::OffState);
    return {item};
}

void ASplitPathEditor::doAbbreviateWithTilde(QObject*)
{
    if (ASplitPath* action = thisMacroAction())
    {
        action->SetAbbreviateWithTilde(!action->GetAbbreviateWithTilde());
        updateResults();
        madeChange();
    }
}

QObject* ASplitPathEditor::detailDisclosedFirstResponder()
{
    FileReferenceFieldController* path = mFields.filePath("path");
    return path ? path->desiredFirstResponder() : nullptr;
}
