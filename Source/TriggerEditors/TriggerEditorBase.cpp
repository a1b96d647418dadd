#include "TriggerEditors/TriggerEditorBase.h"

void TriggerEditorBase::entryWasRemoved()
{
    RemoveObservers();
}

void TriggerEditorBase::save()
{
    if (i_controller)
        i_controller->triggerEditorSave(this);
}

void TriggerEditorBase::Edit(const std::function<void()>& write, WhenHidden whenHidden)
{
    PaneEdit::Run(i_view, whenHidden,
                  {.willEdit = [this] { WillEdit(); },
                   .hasObject = [this] { return trigger() != nullptr; },
                   .missing = "thisTrigger",
                   .write = write,
                   .save = [this] { save(); }});
}
