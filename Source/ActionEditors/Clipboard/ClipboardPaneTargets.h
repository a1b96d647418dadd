// The clipboard pop-ups of the clipboard panes: each edits one ClipboardTarget of its action by
// its generic UID, and offers the system and the trigger clipboard and the named clipboards,
// never the screen.
#pragma once

#include "ActionEditors/Shared/ActionPaneFields.h"
#include "Actions/Framework/HBaseAction.h"
#include "MFramework/ClipboardTarget.h"
#include "XCAF/XPropertyList.h"

constexpr uint8_t kClipboardPaneClipboards = kPaneClipboardSystem | kPaneClipboardTrigger;

template <class A, const ClipboardTarget& (A::*Get)() const>
QVariant GetPaneClipboardTarget(const HBaseAction& action)
{
    return (static_cast<const A&>(action).*Get)().GetGenericNamedClipboardUID();
}

template <class A, const ClipboardTarget& (A::*Get)() const, void (A::*Set)(const ClipboardTarget&)>
void SetPaneClipboardTarget(HBaseAction& action, const QVariant& uid)
{
    A& typed = static_cast<A&>(action);
    ClipboardTarget target = (typed.*Get)();
    target.SetGenericNamedClipboardUID(PlistString(uid).value_or(QString()));
    (typed.*Set)(target);
}
