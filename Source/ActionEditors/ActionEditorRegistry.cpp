#include "ActionEditors/ActionEditorRegistry.h"

#include <QHash>
#include <QSet>

#include "ActionEditors/Clipboard/ACopyClipboardEditor.h"
#include "ActionEditors/Clipboard/ADeletePastClipboardEditor.h"
#include "ActionEditors/Clipboard/ASetClipboardToFileReferenceEditor.h"
#include "ActionEditors/Clipboard/ASetClipboardToImageEditor.h"
#include "ActionEditors/EngineControl/ASetActionDelayEditor.h"
#include "ActionEditors/EngineControl/ASetNextEngineWindowEditor.h"
#include "ActionEditors/Files/FilePaneSupport.h"
#include "ActionEditors/Shared/ActionImageSourceController.h"
#include "ActionEditors/Shared/ActionTextSourceController.h"
#include "ActionEditors/Shared/ScreenAreaController.h"
#include "ActionEditors/Text/AApplyTextFactoryEditor.h"
#include "ActionEditors/Text/AFilterEditor.h"
#include "ActionEditors/Text/AInsertTextEditor.h"
#include "ActionEditors/Text/APasteByNameEditor.h"
#include "ActionEditors/Text/ASearchRegExEditor.h"
#include "ActionEditors/Text/ASearchReplaceEditor.h"
#include "ActionEditors/Text/ASubstringEditor.h"
#include "ActionEditors/Variables/ASetKeychainPasswordToTextEditor.h"
#include "ActionEditors/Variables/ASetVariableToKeychainPasswordEditor.h"
#include "ActionEditors/Variables/ASetVariableToCalculationEditor.h"
#include "ActionEditors/Variables/ASetVariableToTextEditor.h"
#include "ActionEditors/Variables/AUseVariableEditor.h"
#include "Descriptions/HBaseActionDescription.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QHash<QString, ActionEditorRegistry::Factory>& ActionPaneFactories()
{
    static QHash<QString, ActionEditorRegistry::Factory> factories;
    return factories;
}

const QString kTitleOnlyRowClassName = QStringLiteral("ActionViewListItemController");
} // namespace

void ActionEditorRegistry::InstallActionEditors()
{
    // The sub-editors that panes embed.
    ScreenAreaController::InstallClasses();
    ActionTextSourceController::InstallClasses();
    ActionImageSourceController::InstallClasses();
    ASetActionDelayEditor::Register();
    ASetNextEngineWindowEditor::Register();
    ASetKeychainPasswordToTextEditor::Register();
    ACopyClipboardEditor::Register();
    ADeletePastClipboardEditor::Register();
    ASetClipboardToFileReferenceEditor::Register();
    ASetClipboardToImageEditor::Register();
    ASetVariableToKeychainPasswordEditor::Register();
    AUseVariableEditor::Register();
    ASetVariableToTextEditor::Register();
    ASetVariableToCalculationEditor::Register();
    FilePaneSupport::RegisterFilePanes();
    AInsertTextEditor::Register();
    ASearchReplaceEditor::Register();
    AApplyTextFactoryEditor::Register();
    APasteByNameEditor::Register();
    ASearchRegExEditor::Register();
    ASubstringEditor::Register();
    AFilterEditor::Register();
}

void ActionEditorRegistry::Register(const QString& paneClassName, Factory factory)
{
    ActionPaneFactories().insert(paneClassName, std::move(factory));
}

void ActionEditorRegistry::Unregister(const QString& paneClassName)
{
    ActionPaneFactories().remove(paneClassName);
}

bool ActionEditorRegistry::IsRegistered(const QString& paneClassName)
{
    return ActionPaneFactories().contains(paneClassName);
}

QString ActionEditorRegistry::PaneClassNameFor(const HBaseAction& action)
{
    return HBaseActionDescription::For(action).ControllerClassName(action);
}

std::unique_ptr<ActionEditorPane> ActionEditorRegistry::Create(const QString& paneClassName)
{
    if (paneClassName.isEmpty() || paneClassName == kTitleOnlyRowClassName)
        return nullptr;
    const auto found = ActionPaneFactories().constFind(paneClassName);
    if (found != ActionPaneFactories().constEnd())
        if (auto pane = found.value()())
            return pane;
    static QSet<QString> logged;
    if (!logged.contains(paneClassName))
    {
        logged.insert(paneClassName);
        QVLog("always", "The action pane %@ is not available on this system; the row shows its title only",
              paneClassName);
    }
    return nullptr;
}
