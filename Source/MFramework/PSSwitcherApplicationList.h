// The applications the program switcher lists, and the bulk quit, hide and show actions work
// through: the running foreground applications whose file can be found, in the chosen order,
// with the included applications that are not running (in name order when sorting by name,
// after the running ones otherwise), less the excluded ones. Entries carry
// marks (quit, force quit, launch, hidden) that SendMessagesToApps then carries out in one pass,
// so a whole set of changes reaches the applications in list order. Main thread.
//
// It lives below the switcher windows because XApplicationIdentifier::HideOthers uses it too.
#pragma once

#include <cstdint>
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
        bool wasHidden = false; // the application's hidden state when the entry was made
    };

    // `included` and `excluded` may be null (no list).
    PSSwitcherApplicationList(PSApplicationSortOrderType order, const XApplicationList* included,
                              const XApplicationList* excluded);
    // Exactly one entry, running (background-only instances count) or not.
    explicit PSSwitcherApplicationList(const XApplicationIdentifier& application);
    virtual ~PSSwitcherApplicationList() = default;

    size_t Count() const { return mEntries.size(); }
    const Entry& At(size_t index) const { return mEntries[index]; }
    // The front application's entry; none when it is not listed.
    std::optional<long> FrontIndex() const { return mFront; }
    // The entry of the application used before the front one, and the file manager's; none
    // when not listed.
    std::optional<long> PreviousIndex() const { return mPrevious; }
    std::optional<long> FinderIndex() const { return mFinder; }
    // The entry application's display name, file extension included.
    QString GetAppName(long index) const;

    // Recomputes the front, previous and file-manager entries.
    void FindApps();

    // Marks; a negative index or one out of range is ignored. Quit, force quit and hidden are
    // only set on running entries, and either quit mark clears the other and the launch mark.
    // Launch is kept on an entry that is not running, and on a running one only as a relaunch
    // after one of the quit marks.
    void SetQuitApp(long index, bool flag);
    void SetForceQuitApp(long index, bool flag);
    void SetLaunchApp(long index, bool flag);
    void SetHiddenApp(long index, bool flag);

    // Sends every entry its marks, in list order: quit (relaunching when also marked for launch),
    // else force quit (the same), else launch, else hide or show where the mark differs from
    // the state the entry was made with. `eventModifierFlags` are those of the event being
    // handled (the switcher's key event): Option asks a launched application to reopen its
    // windows.
    void SendMessagesToApps(uint64_t eventModifierFlags = 0);

private:
    Entry* RunningEntry(long index);
    Entry* AnyEntry(long index);

    std::vector<Entry> mEntries;
    std::optional<long> mFront;
    std::optional<long> mPrevious;
    std::optional<long> mFinder;
};
