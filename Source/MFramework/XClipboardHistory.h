// Stand-in: the clipboard history comes with the clipboard actions. Until then it watches the
// installed pasteboard (the display's clipboard under X11, else one in memory) by its change
// count, reads each change as plain text or an image, announces it, and keeps what it saw and
// what the engine placed on the clipboard during this run, newest first. It looks when the
// pasteboard says it changed (XFixes events under X11), so it needs no timer.
//
// Another program's clipboard is read off the main thread: a change is in the history, and
// announced, once its read has ended (at once for a clipboard in memory), and until then the
// history shows the clipboard before it. A read that fails or gives up records nothing.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

class XClipboardDataSet;

class XClipboardHistory
{
public:
    // Takes the clipboard as it is now without announcing it, then looks again whenever the
    // pasteboard says it changed. Main thread.
    static void Start();
    static void Stop();
    // Reads the system clipboard into the history when it changed since the last sync, and
    // posts QV_SystemClipboardChanged once it is there. A newly installed pasteboard is taken as
    // it is, unannounced. Never waits for the clipboard's owner.
    static void Sync();
    // The clipboards in the history, the current one included. Main thread.
    static int Count();
    // 0 is the current clipboard; empty beyond the end of the history. Main thread.
    static std::shared_ptr<XClipboardDataSet> Get(int index);
    // A counter that moves on with every change of the system clipboard. Main thread.
    static int64_t ClipboardSeed();
    // Puts `set` on the system clipboard and at the front of the history.
    // With `addGeneratedFlavour` the clipboard also carries the marker type that says the engine
    // made it (GeneratedMarkerType).
    static void PlaceInClipboard(const std::shared_ptr<XClipboardDataSet>& set, bool addGeneratedFlavour);
    static QString GeneratedMarkerType();
    // The entry whose trigger value (XClipboardDataSet::GetClipboardTriggerValue) is `value`.
    static std::shared_ptr<XClipboardDataSet> GetByTriggerValue(const QString& value);
    // Replaces that entry; nothing when none has the value.
    static void SetByTriggerValue(const QString& value, const std::shared_ptr<XClipboardDataSet>& set);
};
