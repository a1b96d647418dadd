#include "TriggerEditors/TGroupStatusMenuTriggerEditor.h"

#include "HIFramework/QVLayoutLoader.h"
#include "Macros/MMacroGroup.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

std::unique_ptr<TGroupStatusMenuTriggerEditor> TGroupStatusMenuTriggerEditor::New()
{
    auto pane = std::make_unique<TGroupStatusMenuTriggerEditor>();
    return LoadLayout(QStringLiteral("TGroupStatusMenuTrigger"), pane.get()) ? std::move(pane) : nullptr;
}

void TGroupStatusMenuTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TGroupStatusMenuTriggerEditor::staticMetaObject,
                                       [] { return new TGroupStatusMenuTriggerEditor; });
}

QObject* TGroupStatusMenuTriggerEditor::setFieldsForGroupStatusMenu()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    if (i_groupStatusMenuAutoRun)
        i_groupStatusMenuAutoRun->selectItemWithTag(i_trigger->GetAutoRun() ? 1 : 0);
    if (i_groupStatusMenuDisplayTextField)
        i_groupStatusMenuDisplayTextField->setStringValue(i_trigger->GetDisplay());
    updateGroupStatusMenuText(i_trigger.get());
    return i_groupStatusMenuDisplayTextField;
}

void TGroupStatusMenuTriggerEditor::doGroupStatusMenuAutoRunChanged(QObject*)
{
    if (!i_groupStatusMenuAutoRun)
        return;
    EditTrigger(
        [this](TGroupStatusMenuTrigger& trigger)
        {
            trigger.SetAutoRun(i_groupStatusMenuAutoRun->selectedTag() != 0);
            updateGroupStatusMenuText(&trigger);
        });
}

void TGroupStatusMenuTriggerEditor::doGroupStatusMenuDisplayChanged(QObject*)
{
    if (!i_groupStatusMenuDisplayTextField)
        return;
    EditTrigger([this](TGroupStatusMenuTrigger& trigger)
                { trigger.SetDisplay(i_groupStatusMenuDisplayTextField->stringValue()); });
}

void TGroupStatusMenuTriggerEditor::updateGroupStatusMenuText(const TGroupStatusMenuTrigger* trigger)
{
    if (!trigger)
    {
        QVAssertFailed("trigger");
        return;
    }
    if (!i_groupStatusMenuTextField)
        return;
    const MMacroGroup* group = i_controller ? i_controller->triggerEditorMacroGroup(this) : nullptr;
    QString key;
    if (!group || !group->GetDisplayInMenuBar().GetDisplay())
        key = QStringLiteral("tGroupStatusMenuTrigger_NoMenuText");
    else
        key = trigger->GetAutoRun() ? QStringLiteral("tGroupStatusMenuTrigger_AutoRunText")
                                    : QStringLiteral("tGroupStatusMenuTrigger_NormalText");
    i_groupStatusMenuTextField->setStringValue(qvr::localized(key));
    i_groupStatusMenuTextField->adjustFrameSize(false);
}
