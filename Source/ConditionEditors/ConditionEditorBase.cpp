#include "ConditionEditors/ConditionEditorBase.h"

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "XCAF/XNotificationCenter.h"

ConditionEditorBase::~ConditionEditorBase()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    XNotificationCenter::RemoveApplicationInternalObserver(this);
    if (i_view)
    {
        i_view->removeFromSuperview();
        delete i_view.data();
    }
}

void ConditionEditorBase::entryWasRemoved()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    XNotificationCenter::RemoveApplicationInternalObserver(this);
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

bool ConditionEditorBase::LoadLayout(const QString& name, ConditionEditorBase* pane)
{
    if (!qvr::qvr_cachedNibNamed(name, pane) || !pane->i_view)
        return false;
    qvr::flipAutoresizingMask(pane->i_view);
    return true;
}
