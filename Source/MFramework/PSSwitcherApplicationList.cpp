#include "MFramework/PSSwitcherApplicationList.h"

#include <algorithm>

#include "MFramework/XApplicationList.h"
#include "Utility/Keyboard/Modifiers.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

PSSwitcherApplicationList::Entry RunningEntryFor(const QVRRunningApplication& application)
{
    const bool hidden = application.isHidden();
    return PSSwitcherApplicationList::Entry{XApplicationIdentifier(application), application, false, false, false, hidden,
                                            hidden};
}

} // namespace

PSSwitcherApplicationList::PSSwitcherApplicationList(PSApplicationSortOrderType order,
                                                     const XApplicationList* included,
                                                     const XApplicationList* excluded)
{
    std::vector<QVRRunningApplication> running;
    switch (order)
    {
    case kPSApplicationSortAlphabetical:
        running = XRunningApplicationsList::GetForegroundApplicationsSortedAlphabetically();
        break;
    case kPSApplicationSortByLaunch:
        QVAssertText(false, "false");
        running = XRunningApplicationsList::GetForegroundApplicationsSortedByUse();
        break;
    case kPSApplicationSortByUse:
        running = XRunningApplicationsList::GetForegroundApplicationsSortedByUse();
        break;
    }
    for (const QVRRunningApplication& application : running)
    {
        Entry entry = RunningEntryFor(application);
        if (entry.identifier.Exists())
            mEntries.push_back(std::move(entry));
    }
    if (included)
        for (size_t i = 0; i < included->Count(); ++i)
        {
            const XApplicationIdentifier& identifier = included->At(i);
            if (std::any_of(mEntries.begin(), mEntries.end(),
                            [&](const Entry& e) { return e.identifier.SameSpecificApplication(identifier); }))
                continue;
            Entry entry{identifier, std::nullopt};
            auto at = mEntries.end();
            // By name among the running applications, before those of equal name.
            if (order == kPSApplicationSortAlphabetical)
                at = std::find_if(mEntries.begin(), mEntries.end(), [&](const Entry& e) {
                    return XApplicationIdentifier::CompareAlphabetically(identifier, e.identifier) <= 0;
                });
            mEntries.insert(at, std::move(entry));
        }
    if (excluded)
        for (size_t i = 0; i < excluded->Count(); ++i)
        {
            const XApplicationIdentifier& identifier = excluded->At(i);
            std::erase_if(mEntries, [&](const Entry& e) { return identifier.MatchesExistingApplication(e.identifier); });
        }
    FindApps();
}

PSSwitcherApplicationList::PSSwitcherApplicationList(const XApplicationIdentifier& application)
{
    if (std::optional<QVRRunningApplication> running = application.GetRunningApplication(0))
    {
        const bool hidden = running->isHidden();
        mEntries.push_back(Entry{application, *running, false, false, false, hidden, hidden});
    }
    else
        mEntries.push_back(Entry{application, std::nullopt});
    FindApps();
}

void PSSwitcherApplicationList::FindApps()
{
    const std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(1);
    const std::optional<QVRRunningApplication> previous = XRunningApplicationsList::GetApplication(2);
    const QString finderID = XApplicationIdentifier::FinderDefaultApplication().GetBundleIdentifier();
    for (size_t i = 0; i < mEntries.size(); ++i)
    {
        // The entry's own process first: applications sharing one program file would otherwise
        // all find the first of them.
        const std::optional<QVRRunningApplication> running =
            mEntries[i].running ? mEntries[i].running : mEntries[i].identifier.GetRunningApplication(1);
        if (!running || running->isBackgroundApp())
            continue;
        if (previous && *previous == *running)
            mPrevious = long(i);
        if (front && *front == *running)
            mFront = long(i);
        if (!finderID.isEmpty() && running->bundleIdentifier().compare(finderID, Qt::CaseInsensitive) == 0)
            mFinder = long(i);
    }
}

QString PSSwitcherApplicationList::GetAppName(long index) const
{
    QVAssertText(index >= 0 && size_t(index) < mEntries.size(), "index < mList.size()");
    if (index < 0 || size_t(index) >= mEntries.size())
        return QString();
    return mEntries[size_t(index)].identifier.GetName();
}

PSSwitcherApplicationList::Entry* PSSwitcherApplicationList::AnyEntry(long index)
{
    if (index < 0)
        return nullptr;
    QVAssertText(size_t(index) < mEntries.size(), "index < mList.size()");
    return size_t(index) < mEntries.size() ? &mEntries[size_t(index)] : nullptr;
}

PSSwitcherApplicationList::Entry* PSSwitcherApplicationList::RunningEntry(long index)
{
    Entry* entry = AnyEntry(index);
    return entry && entry->running ? entry : nullptr;
}

void PSSwitcherApplicationList::SetQuitApp(long index, bool flag)
{
    if (Entry* entry = RunningEntry(index))
    {
        entry->quit = flag;
        entry->forceQuit = entry->launch = false;
    }
}

void PSSwitcherApplicationList::SetForceQuitApp(long index, bool flag)
{
    if (Entry* entry = RunningEntry(index))
    {
        entry->forceQuit = flag;
        entry->quit = entry->launch = false;
    }
}

void PSSwitcherApplicationList::SetLaunchApp(long index, bool flag)
{
    // A running application is launched only again after it quits.
    if (Entry* entry = AnyEntry(index))
        entry->launch = (!entry->running || entry->quit || entry->forceQuit) ? flag : false;
}

void PSSwitcherApplicationList::SetHiddenApp(long index, bool flag)
{
    if (Entry* entry = RunningEntry(index))
        entry->hidden = flag;
}

void PSSwitcherApplicationList::SendMessagesToApps(uint64_t eventModifierFlags)
{
    for (const Entry& entry : mEntries)
    {
        const QString name = entry.identifier.GetName();
        // The entry's own process is told: several applications may share one program file,
        // which a look-up by the identifier could confuse.
        if (entry.quit)
        {
            QVLog("Activate", "SendMessagesToApps Quit %@", name);
            if (entry.running && entry.launch)
                entry.identifier.Quit(true);
            else if (entry.running)
                entry.running->sendQuitAppleEvent();
        }
        else if (entry.forceQuit)
        {
            QVLog("Activate", "SendMessagesToApps ForceQuit %@", name);
            if (entry.running && entry.launch)
                entry.identifier.ForceQuit(true);
            else if (entry.running)
                entry.running->forceTerminate();
        }
        else if (entry.launch)
        {
            const bool reopen = (eventModifierFlags & kCocoaOption) != 0;
            QVLog("Activate", "SendMessagesToApps Launch %@ and reopen %d", name, int(reopen));
            entry.identifier.Switch(true, reopen, false);
        }
        else if (entry.running && entry.hidden != entry.wasHidden)
        {
            QVLog("Activate", "SendMessagesToApps Show/Hide %@", name);
            if (entry.hidden)
            {
                QVLog("Activate", "SendMessagesToApps Hide %@", name);
                entry.running->hide();
            }
            else
            {
                QVLog("Activate", "SendMessagesToApps Show %@", name);
                entry.running->unhide();
            }
        }
    }
}
