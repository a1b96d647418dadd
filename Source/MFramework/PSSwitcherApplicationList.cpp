#include "MFramework/PSSwitcherApplicationList.h"

#include "MFramework/XApplicationList.h"
#include "Platform/Desktop.h"
#include "Utility/Keyboard/Modifiers.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

PSSwitcherApplicationList::PSSwitcherApplicationList(PSApplicationSortOrderType order,
                                                     const XApplicationList* included,
                                                     const XApplicationList* excluded)
{
    QVAssertText(order != kPSApplicationSortByLaunch, "false");
    const std::vector<QVRRunningApplication> running =
        order == kPSApplicationSortAlphabetical
            ? XRunningApplicationsList::GetForegroundApplicationsSortedAlphabetically()
            : XRunningApplicationsList::GetForegroundApplicationsSortedByUse();
    const std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(1);
    for (const QVRRunningApplication& application : running)
    {
        XApplicationIdentifier identifier(application);
        if (!identifier.Exists())
            continue;
        if (excluded && excluded->ContainsExistingApplication(identifier))
            continue;
        if (front && *front == application)
            mFront = long(mEntries.size());
        const bool hidden = application.isHidden();
        mEntries.push_back(Entry{std::move(identifier), application, false, false, false, hidden});
    }
    if (!included)
        return;
    for (size_t i = 0; i < included->Count(); ++i)
    {
        const XApplicationIdentifier& identifier = included->At(i);
        if (identifier.IsRunning() || !identifier.Exists())
            continue;
        if (excluded && excluded->ContainsExistingApplication(identifier))
            continue;
        mEntries.push_back(Entry{identifier, std::nullopt});
    }
}

PSSwitcherApplicationList::Entry* PSSwitcherApplicationList::RunningEntry(long index)
{
    if (index < 0 || size_t(index) >= mEntries.size() || !mEntries[size_t(index)].running)
        return nullptr;
    return &mEntries[size_t(index)];
}

void PSSwitcherApplicationList::SetQuitApp(long index, bool flag)
{
    if (Entry* entry = RunningEntry(index))
    {
        entry->quit = flag;
        if (flag)
            entry->forceQuit = entry->launch = false;
    }
}

void PSSwitcherApplicationList::SetForceQuitApp(long index, bool flag)
{
    if (Entry* entry = RunningEntry(index))
        entry->forceQuit = flag;
}

void PSSwitcherApplicationList::SetLaunchApp(long index, bool flag)
{
    if (Entry* entry = RunningEntry(index))
        entry->launch = flag;
}

void PSSwitcherApplicationList::SetHiddenApp(long index, bool flag)
{
    if (Entry* entry = RunningEntry(index))
        entry->hidden = flag;
}

void PSSwitcherApplicationList::SendMessagesToApps()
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
            if (entry.running)
                entry.running->forceTerminate();
        }
        else if (entry.launch)
        {
            const auto flags = Platform::XDesktop::Current().ModifierFlags();
            const bool reopen = flags && (*flags & kCocoaOption) != 0;
            QVLog("Activate", "SendMessagesToApps Launch %@ and reopen %d", name, int(reopen));
            entry.identifier.Switch(true, reopen, false);
        }
        else if (entry.running && entry.hidden != entry.running->isHidden())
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
