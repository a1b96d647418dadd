// The trigger clipboard: the named clipboard or clipboard-history entry that the executing
// macro's trigger value names (macros run from the clipboard switcher or a named-clipboard
// palette), and the trigger values that name them. It reads the executing entry's trigger value
// at each call, so it must be called while an action of the macro runs.
//
// The executor sits in a higher layer; its trigger value is read and updated through hooks that
// the programs install (Engine/QVInstallHooks). Unbound, the trigger value is "" and updates go
// nowhere.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "MFramework/XClipboardDataSet.h"
#include "Platform/QVResult.h"

class TriggerClipboard
{
public:
    // The clipboard the trigger value names; else, with `useSystemWhenNone`, the current
    // clipboard; else the assertion "result" and an empty data set.
    static std::shared_ptr<XClipboardDataSet> GetClipboardDataSet(bool useSystemWhenNone);
    // Replaces the clipboard the trigger value names, or the system clipboard when it names
    // none. A history entry's new contents become the macro's trigger value, so later actions
    // still find it.
    static QVResult<void> SetFromClipboardDataSet(const std::shared_ptr<XClipboardDataSet>& set);

    static QString TriggerValueForNamedClipboard(const QString& uid);
    static QString TriggerValueForClipboardHistory(const QString& identifier);

    static void
    SetTriggerValueHooks(std::function<QString()> executingTriggerValue,
                         std::function<void(const QString& oldValue, const QString& newValue)> update);
};
