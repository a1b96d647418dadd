#include "ConditionEditors/ConditionEditorBase.h"

void ConditionEditorBase::entryWasRemoved()
{
    RemoveObservers();
}

void ConditionEditorBase::save()
{
    if (auto* row = dynamic_cast<ConditionEditorRow*>(i_controller.data()))
        row->conditionEditorSave(this);
}

void ConditionEditorBase::Edit(const std::function<void()>& write, WhenHidden whenHidden)
{
    PaneEdit::Run(i_view, whenHidden,
                  {.willEdit = {},
                   .hasObject = [this] { return condition() != nullptr; },
                   .missing = "thisCondition",
                   .write = write,
                   .save = [this] { save(); }});
}

bool ConditionEditorBase::MayEdit()
{
    return PaneEdit::Run(i_view, WhenHidden::Ignore,
                         {.willEdit = {},
                          .hasObject = [this] { return condition() != nullptr; },
                          .missing = "thisCondition",
                          .write = {},
                          .save = {}});
}
