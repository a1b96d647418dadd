// The engine's one list of past clipboards, newest first: entry 0 is the current system
// clipboard. It watches the installed pasteboard (the display's clipboard under X11, else one in
// memory) by its change count, reads each change, and records it at the front; an equal older
// entry gives way to it and hands over its marks. The list keeps within MaxClipboardHistory
// (favourites and clipboards waiting to be sent do not count), and concealed clipboards leave it
// once they reach MaxConcealedPosition unless they are favourites.
//
// Another program's clipboard is read off the main thread: a change is in the history, and
// announced, once its read has ended (at once for a clipboard in memory), and until then the
// history shows the clipboard before it. A read that fails or gives up records nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QString>
#include <QVariantList>

class XClipboardDataSet;

// One past clipboard and what the user and clipboard sending marked on it.
struct ClipboardHistoryEntry
{
    std::shared_ptr<XClipboardDataSet> clipdata;
    // Kept regardless of the limit, and saved even when concealed.
    bool favorite = false;
    bool received = false;
    // The last send to some destination was abandoned.
    bool sending_failed = false;
    // Destination names: still to send, being sent right now, sent.
    std::optional<std::set<QString>> sending;
    std::optional<std::set<QString>> sending_now;
    std::optional<std::set<QString>> sent;
};

class XClipboardHistory
{
public:
    // Loads the history file the first time (when saving is on), takes the clipboard as it is now
    // without announcing it, then looks again whenever the pasteboard says it changed. Main thread.
    // Runs once: the operations on entries call it first, so the first use starts the history.
    static void Start();
    // Stops watching and saves (or, with saving off, deletes) the history file.
    static void Stop();
    // Reads the system clipboard into the history when it changed since the last sync, and
    // posts QV_SystemClipboardChanged once it is there. A newly installed pasteboard is taken as
    // it is, unannounced. Never waits for the clipboard's owner.
    static void Sync();
    // The clipboards in the history, the current one included; 1 when the history is off
    // (limit 0). Main thread.
    static int Count();
    // min(MaxClipboardHistory, 999).
    static int GetMaxClipboardHistory();
    // 0 is the current clipboard; empty beyond the end of the history. Main thread.
    static std::shared_ptr<XClipboardDataSet> Get(int index);
    static std::shared_ptr<XClipboardDataSet> Copy(int index) { return Get(index); }
    // The index of the first entry equal to `set`; -1 when none.
    static int IndexOfClip(const std::shared_ptr<XClipboardDataSet>& set);
    // Counters that move on with every change of the system clipboard; the first one leaves out
    // the changes the history ignores (excluded applications). Main thread.
    static int64_t ClipboardSeed();
    static int64_t ClipboardSeedIncludingIgnored();
    // Puts `set` on the system clipboard and at the front of the history.
    // With `addGeneratedFlavour` the clipboard also carries the marker type that says the engine
    // made it (GeneratedMarkerType).
    static void PlaceInClipboard(const std::shared_ptr<XClipboardDataSet>& set, bool addGeneratedFlavour);
    static QString GeneratedMarkerType();
    // The entry whose trigger value (XClipboardDataSet::GetClipboardTriggerValue) is `value`.
    static std::shared_ptr<XClipboardDataSet> GetByTriggerValue(const QString& value);
    // Puts `set` just before (newer than) the entry with that value; on the clipboard when the
    // value names entry 0 or nothing.
    static void SetByTriggerValue(const QString& value, const std::shared_ptr<XClipboardDataSet>& set);
    // Moves an entry so that it ends at `to`. A new entry 0 goes onto the system clipboard.
    static void Relocate(int from, int to);
    // Nothing when the history holds one entry or none. Deleting entry 0 puts the next one on the
    // system clipboard.
    static void Delete(int index);
    static void Delete(const std::shared_ptr<XClipboardDataSet>& set);
    // Puts the combination of `sets` on the system clipboard: their texts (`plain`), their images
    // stacked (`image`; vertically when `separator` holds a line feed), else their styled texts;
    // false when that gives nothing.
    static bool MergeClipboardsToSystemClipboard(const std::vector<std::shared_ptr<XClipboardDataSet>>& sets,
                                                 bool plain, bool image, const QString& separator);
    // Changes between these post QV_ClipboardHistoryChanged and QV_SystemClipboardChanged at
    // most once each, when the outermost batch ends.
    static void CoalesceNotifications();
    static void ReleaseNotifications();

    // The marks of the user and of clipboard sending. Changing a favourite announces nothing.
    static void SetFavorite(const std::shared_ptr<XClipboardDataSet>& set, bool favorite);
    static bool IsFavorite(int index);
    static bool IsReceived(int index);
    static bool IsSending(int index);
    static bool IsSent(int index);
    static bool IsSendingNow(int index);
    static bool IsSendingFailed(int index);
    static std::optional<std::set<QString>> IsSending(const std::shared_ptr<XClipboardDataSet>& set);
    static std::optional<std::set<QString>> IsSent(const std::shared_ptr<XClipboardDataSet>& set);
    // Marks the clipboard to be sent to `destination`.
    static void Send(const std::shared_ptr<XClipboardDataSet>& set, const QString& destination);
    // The destinations that have something waiting.
    static std::set<QString> AllSenders();
    // The flavour arrays of the clipboards waiting for `destination`, now marked as being sent.
    static QVariantList GetSending(const QString& destination);
    static void SendingSuccess(const QString& destination);
    static void SendingFailure(const QString& destination);
    static void SendingAbandonded(const QString& destination);

    // Clipboards sent from elsewhere (flavour arrays, newest first) land just behind the current
    // clipboard, or in front of it and on the system clipboard when WebServerReplaceCurrentClipboard
    // is on. An empty clipboard among them throws XException; those before it stay.
    static void ReceiveClipboards(const QVariantList& clipboards);
    // Run after clipboards were received, for the status menu (a higher layer) to show it. By
    // default nothing runs; the engine binds it to StatusMenu::ReceivedClipboard. Empty resets.
    static void SetReceivedClipboardHook(std::function<void()> hook);

    // "Quavrel Clipboard History.qvchunked" in the application-support folder. Written whole
    // through a temporary file (mode 0600) every 3 hours when the history moved, and at Stop;
    // deleted instead while SaveClipboardHistory is off. Concealed clipboards are written only as
    // favourites.
    static QString HistoryFilePath();
    static void Save();
    // Appends what the history file (or, without one, the older property list) holds, within
    // the limit. Start runs it once when SaveClipboardHistory is on.
    static void Load();
    // Tests only: forgets every entry, as if the engine had just started.
    static void ResetForTesting();
};
