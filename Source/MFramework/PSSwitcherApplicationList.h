// The applications the program switcher lists, and the bulk quit, hide and show actions work
// through: the running foreground applications whose file can be found, in the chosen order,
// then the included applications that are not running, less the excluded ones. Entries carry
// marks (quit, force quit, launch, hidden) that SendMessagesToApps then carries out in one pass,
// so a whole set of changes reaches the applications in list order. Main thread.
//
// It lives below the switcher windows because XApplicationIdentifier::HideOthers uses it too.
#pragma once

#include <optional>
#include <vector>

#include "MFramework/XApplicationIdentifier.h"

class XApplicationList;

enum PSApplicationSortOrderType : int
{
    kPSApplicationSortAlphabetical = 0,
    kPSApplicationSortByLaunch = 1, // never held: read and served as by use
    kPSApplicationSortByUse = 2,
};

class PSSwitcherApplicationList
{
public:
    struct Entry
    {
        XApplicationIdentifier identifier;
        std::optional<QVRRunningApplication> running; // none: an included application not running
        bool quit = false;
        bool forceQuit = false;
        bool launch = false;
        bool hidden = false; // the wanted hidden state; starts as the application's own
    };

    // `included` and `excluded` may be null (no list).
    PSSwitcherApplicationList(PSApplicationSortOrderType order, const XApplicationList* included,
                              const XApplicationList* excluded);

    size_t Count() const { return mEntries.size(); }
    const Entry& At(size_t index) const { return mEntries[index]; }
    // The front application's entry; none when it is not listed.
    std::optional<long> FrontIndex() const { return mFront; }

    // Marks for a running entry; a negative index, one out of range or an entry that is not
    // running is ignored. A quit mark clears the force-quit and launch marks.
    void SetQuitApp(long index, bool flag);
    void SetForceQuitApp(long index, bool flag);
    void SetLaunchApp(long index, bool flag);
    void SetHiddenApp(long index, bool flag);

    // Sends every entry its marks, in list order: quit (relaunching when also marked for launch),
    // else force quit, else launch, else hide or show where the mark differs from its state.
    void SendMessagesToApps();

private:
    Entry* RunningEntry(long index);

    std::vector<Entry> mEntries;
    std::optional<long> mFront;
};
