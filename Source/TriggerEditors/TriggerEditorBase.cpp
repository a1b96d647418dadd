#include "TriggerEditors/TriggerEditorBase.h"

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "XCAF/XNotificationCenter.h"

TriggerEditorBase::~TriggerEditorBase()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    XNotificationCenter::RemoveApplicationInternalObserver(this);
    if (i_view)
    {
        i_view->removeFromSuperview();
        delete i_view.data();
    }
}

void TriggerEditorBase::entryWasRemoved()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    XNotificationCenter::RemoveApplicationInternalObserver(this);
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

bool TriggerEditorBase::LoadLayout(const QString& name, TriggerEditorBase* pane)
{
    if (!qvr::qvr_cachedNibNamed(name, pane) || !pane->i_view)
        return false;
    qvr::flipAutoresizingMask(pane->i_view);
    return true;
}
