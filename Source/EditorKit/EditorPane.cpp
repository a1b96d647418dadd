#include "EditorKit/EditorPane.h"

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "XCAF/XNotificationCenter.h"

EditorPane::~EditorPane()
{
    RemoveObservers();
    if (i_view)
    {
        i_view->removeFromSuperview();
        delete i_view.data();
    }
}

void EditorPane::RemoveObservers()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    XNotificationCenter::RemoveApplicationInternalObserver(this);
}

bool EditorPane::LoadLayout(const QString& name, EditorPane* pane)
{
    if (!qvr::qvr_cachedNibNamed(name, pane) || !pane->i_view)
        return false;
    qvr::flipAutoresizingMask(pane->i_view);
    return true;
}
