#include "EditorKit/PaneEdit.h"

#include "HIFramework/QVViewExtensions.h"
#include "XCAF/XErrorHandler.h"

namespace PaneEdit
{
bool Run(const QWidget* view, WhenHidden whenHidden, const Steps& steps)
{
    if (whenHidden == WhenHidden::Ignore && (!view || qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(view)))
        return false;
    if (steps.willEdit)
        steps.willEdit();
    if (!steps.hasObject || !steps.hasObject())
    {
        QVAssertFailed(steps.missing);
        return false;
    }
    if (steps.write)
        steps.write();
    if (steps.save)
        steps.save();
    return true;
}
} // namespace PaneEdit
