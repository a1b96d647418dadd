// Stand-in: the store of named clipboards. This keeps the named clipboards of this run in
// memory, in insertion order; reading and writing the store's file arrive with the clipboard
// switcher, and a request to save logs that saving is not available. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <QString>

class CSClipboardDataSet;

class CSClipboardDomain
{
public:
    static void Start();
    // Releases every named clipboard.
    static void Stop();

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
    // The named clipboard whose display name sorts first in the user's collation, or empty.
    static std::shared_ptr<CSClipboardDataSet> GetAlphabeticallyFirstClipDataSet();

    // Appends; with an origin text, also saves the store.
    static void InsertClipDataSet(const std::shared_ptr<CSClipboardDataSet>& clip, const QString& origin);
    static void SaveClipData(const QString& origin);

    static int Count();
};
