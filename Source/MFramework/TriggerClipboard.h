// Stand-in: the clipboard that the executing macro's trigger value refers to. Triggers that hand
// a clipboard to their macro come with the triggers subsystem; until then no trigger value
// names a clipboard.
#pragma once

#include <memory>

#include <QString>

#include "MFramework/XClipboardDataSet.h"
#include "Platform/QVResult.h"

class TriggerClipboard
{
public:
    // With `fallBackToSystemClipboard` the current system clipboard, else none.
    static std::shared_ptr<XClipboardDataSet> GetClipboardDataSet(bool fallBackToSystemClipboard);
    // Fails: there is no trigger clipboard to replace.
    static QVResult<void> SetFromClipboardDataSet(const std::shared_ptr<XClipboardDataSet>& set);
};
