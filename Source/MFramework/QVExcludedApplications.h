// The three lists of applications that the user excluded: from the application switcher and
// the hide-others and quit operations (ExcludedApplications), from the applications palette
// (ExcludedApplicationsPalette) and from the clipboard history
// (ExcludedClipboardHistoryApplications). Loaded together, cached until
// QV_ExcludedApplicationsChanged arrives. Main thread only.
#pragma once

#include "MFramework/XApplicationIdentifier.h"
#include "MFramework/XApplicationList.h"

class QVExcludedApplications
{
public:
    static XApplicationList GetAlwaysVisible();
    static XApplicationList GetApplicationsPalette();
    static XApplicationList GetNoClipboard();

    // Adds the application to the palette list unless an entry already names it, stores the
    // list and announces the change; an application already on the list changes nothing.
    static void ExcludeApplicationFromApplicationsPalette(const XApplicationIdentifier& application);
    // Asks the editor (started by the session bus when it is not running) to show its
    // preference pane "Excluded". Returns at once; the answer is not awaited.
    static void RestoreExcludedApplications();

    // Forgets the cache and its observer (tests).
    static void ResetForTesting();
};
