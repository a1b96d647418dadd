// The store of named clipboards: one ordered list per process, kept in the file
// "Quavrel Clipboards.qvchunked" in the application-support folder. The engine and the editor
// each keep their own copy; each saves the whole list after a change and announces it with
// QV_LoadClipData ("Engine": who posted, "From": the origin), and the other reloads the file.
// Every receipt, the poster's own included, is passed on in-process as QV_ClipDataChanged.
// Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <QString>

class CSClipboardDataSet;

inline const QString kQVLoadClipDataNotification = QStringLiteral("QV_LoadClipData");
inline const QString kQVClipDataChangedNotification = QStringLiteral("QV_ClipDataChanged");

class CSClipboardDomain
{
public:
    // Loads the store, then follows the other program's saves.
    static void Start();
    // Stops following, waits for the writes already handed to the file's writer, forgets the
    // list and the posting limit. Never saves.
    static void Stop();

    // Replaces the list by the file's contents, or by the legacy property list when the file
    // cannot be read; with neither, creates and saves the default named clipboard.
    static void LoadClipData();
    // Serialises the list now and writes it in the background, then announces it (at most one
    // announcement per 0.1 s; origins that arrive meanwhile follow, once each).
    static void SaveClipData(const QString& origin);

    static long ClipListSize();
    // Empty (and an assertion) for an index outside the list.
    static std::shared_ptr<CSClipboardDataSet> GetClipDataSet(long index);
    // The first with the same UID, or -1.
    static long GetClipDataSetIndex(const std::shared_ptr<CSClipboardDataSet>& clip);
    // Does not save: the caller saves with its origin.
    static void DeleteClipDataSetAt(long index);

    // Empty when no named clipboard has the UID.
    static std::shared_ptr<CSClipboardDataSet> GetClipDataSetByUID(const QString& uid);
    // The first named clipboard with that display name, or empty.
    static std::shared_ptr<CSClipboardDataSet> GetClipDataSetByDisplayName(const QString& name);
    // The named clipboard whose UID is `uidOrName`, else the first whose display name is, or empty.
    static std::shared_ptr<CSClipboardDataSet> GetClipDataSetByUIDorName(const QString& uidOrName);
    // The named clipboard that a trigger value "QVNamedClipboard:<UID>" names, or empty.
    static std::shared_ptr<CSClipboardDataSet> GetClipboardDataSetByTriggerValue(const QString& value);
    // The display name of the clipboard with exactly that UID, or nullopt.
    static std::optional<QString> StrictGetClipboardNameByUID(const QString& uid);
    // The named clipboard whose name sorts first ignoring case (the earliest of equal names),
    // or empty.
    static std::shared_ptr<CSClipboardDataSet> GetAlphabeticallyFirstClipDataSet();

    // Appends; with an origin text, also saves the store.
    static void InsertClipDataSet(const std::shared_ptr<CSClipboardDataSet>& clip, const QString& origin);

    // The announcement, limited to one per 0.1 s of the clock's media time.
    static void RateLimitedPostLoadClipDataNotification(const QString& origin);

    static QString FilePath();
    static QString LegacyFilePath();
    // Files larger than this are refused rather than read whole.
    static constexpr qint64 kMaximumFileSize = qint64(1) << 30;
};
