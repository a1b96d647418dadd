#include "TriggerEditors/TFocusedWindowTriggerEditor.h"

#include "HIFramework/QVLayoutLoader.h"

std::unique_ptr<TFocusedWindowTriggerEditor> TFocusedWindowTriggerEditor::New()
{
    auto pane = std::make_unique<TFocusedWindowTriggerEditor>();
    return LoadLayout(QStringLiteral("TFocusedWindowTrigger"), pane.get()) ? std::move(pane) : nullptr;
}

void TFocusedWindowTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TFocusedWindowTriggerEditor::staticMetaObject,
                                       [] { return new TFocusedWindowTriggerEditor; });
}

QObject* TFocusedWindowTriggerEditor::setFieldsForFocusedWindow()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    if (i_focusedWindowChangeType)
        i_focusedWindowChangeType->selectItemAtIndex(i_trigger->GetChangeType());
    return nullptr;
}

void TFocusedWindowTriggerEditor::doFocusedWindowChanged(QObject*)
{
    EditTrigger(
        [this](TFocusedWindowTrigger& trigger)
        {
            const int index =
                i_focusedWindowChangeType ? i_focusedWindowChangeType->indexOfSelectedItem() : -1;
            if (index >= kFocusedWindowChanges && index <= kFocusedWindowsFrameChanged)
                trigger.SetChangeType(FocusedWindowChangeType(index));
        });
}
