// The applications that the status menu, the application launcher and the program switcher
// offer: the installed applications and utilities, the running ones in order of use, the
// recently quit ones, and lists the user added or excluded.
//
// Installed applications are the desktop entries of the application folders of the system
// folder codes 1 to 3 (the last and the first $XDG_DATA_DIRS entry and $XDG_DATA_HOME), each
// desktop-file ID once, the user's folder first, as the XDG rules put them: the entry that
// wins decides, so a hidden or NoDisplay entry of the user's takes the application away.
// Utilities are those in a "Utilities" subfolder or whose Categories name Utility. The entries
// are other packages' files: they are read with a size cap, lines that make no sense are
// skipped, and nothing in them is run.
//
// Finding and reading them takes long, so the lists are cached process-wide on the recache
// queue and built again only after 120 s of the clock without a request.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArrayView>
#include <QStringList>

#include "MFramework/XApplicationList.h"

class CopyAllApplications
{
public:
    enum : long
    {
        kApplications = 1,
        kUtilities = 2,
        kRunning = 4,
        kRecent = 8,
        kEverything = 15,
    };

    // Fills `out` by the mask's bits. Bits 0 and 1 wait while the cache is brought up to date.
    // Main thread (never on the recache queue).
    static void CopyApplications(long mask, XApplicationList& out, const XApplicationList& included,
                                 const XApplicationList& excluded);
    // Once, near the end of engine start-up: fills the cache and the icons in the background.
    static void PrecacheInBackground();
    // Re-reads the installed applications now, on the cache's queue, so that a full list shown
    // next is current (the editor, before it shows one). Main thread.
    static void Cache();

    // What the lines of a desktop entry say: shown as an application (Type=Application, neither
    // NoDisplay nor Hidden), and whether its Categories name Utility. Only the first
    // kMaxEntryBytes of a file are given.
    struct EntryFacts
    {
        bool application = false;
        bool utility = false;
    };
    static constexpr qint64 kMaxEntryBytes = 64 * 1024;
    static EntryFacts ReadDesktopEntry(QByteArrayView bytes);

    // Tests: waits until the recache queue has run what is queued, and forgets the cache.
    static void FinishForTesting();
    static void ForgetCacheForTesting();
    // Tests: the application folders to read, the first winning, in place of codes 3, 2 and 1.
    static void SetFoldersForTesting(std::optional<QStringList> folders);
};
