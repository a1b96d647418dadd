#include "MacrosWindow/MacrosWindowInterface.h"

#include <memory>

#include "App/QVAppDelegate.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The coalesced save's target: it lives as long as the process.
const std::shared_ptr<int>& MacrosWindowSaveTarget()
{
    static const auto target = std::make_shared<int>(0);
    return target;
}
} // namespace

void MacrosWindowInterface::Start() {}

void MacrosWindowInterface::ApplicationDidFinishLaunching() {}

void MacrosWindowInterface::ApplicationWillTerminate() {}

bool MacrosWindowInterface::ImportFromURL(const QString& path, int mode)
{
    QVLog("always", "Importing %@ (mode %d) is not available on this system yet", path, mode);
    return false;
}

void MacrosWindowInterface::NoteChange(const QString& undoTitle, const MacrosWindowChange& change)
{
    QVLog("MacrosWindow", "Change %@ of %@", undoTitle, change.uid);
    PerformCoalesced::Perform<int>(MacrosWindowSaveTarget(), QStringLiteral("DeferredSaveAllMacros"),
                                   kDeferredSaveDelay,
                                   [](const std::shared_ptr<int>&) { MMacroPreferenceFile::SaveAllMacros(); });
    if (QVAppDelegate* delegate = QVAppDelegate::appDelegate())
        delegate->macrosSavedClearAppleScriptCaches();
}
