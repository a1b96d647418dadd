// Bookmarks of the password manager 1Password, read from the files it leaves for other
// programs (per-item metadata files in vault folders, or an older bookmark list), cached for 5
// seconds, and opened through its URL schemes. The usual locations are the other platform's
// and find nothing here: bookmarks come from the file or folder the engine preference
// OnePasswordJSONPath names. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

class OnePasswordBookmarkEntry
{
public:
    // A stand-in for a bookmark that was not found: it opens the help page for missing bookmarks.
    static std::shared_ptr<OnePasswordBookmarkEntry> missingEntryWithUID(const QString& uid);
    // An entry of the older bookmark list.
    static std::shared_ptr<OnePasswordBookmarkEntry> entryWithName(const QString& name, const QString& uid,
                                                                   const std::optional<QString>& url);
    // An entry of a metadata file; none without a uid or a vault.
    static std::shared_ptr<OnePasswordBookmarkEntry> entryWithJSON(const nlohmann::json& json,
                                                                   const QString& vuid);
    static std::shared_ptr<OnePasswordBookmarkEntry> entryWithJSONPath(const QString& path,
                                                                       const QString& vuid);

    bool old = false;
    bool missing = false;
    QString uid;
    QString vuid;
    QString name;
    QStringList urls;

    // Each reports whether 1Password was asked.
    bool open() { return open(std::nullopt); }
    bool open(const std::optional<QString>& address);
    bool view();
    bool viewOpen();

    // By name, then vault, then uid (each ignoring case).
    int compare(const OnePasswordBookmarkEntry& other) const;
    QString description() const;

    // The URL `open` would hand over (none when it would not); for the log and for tests.
    std::optional<QString> OpenURLText(const std::optional<QString>& address) const;
};

using OnePasswordBookmarkEntries = std::vector<std::shared_ptr<OnePasswordBookmarkEntry>>;

namespace OnePassword
{
// All bookmarks: empty when the reader is off, none when nothing could be found.
std::optional<OnePasswordBookmarkEntries> Get();
// The bookmark with `uid`, read afresh from its metadata file when it has one.
std::shared_ptr<OnePasswordBookmarkEntry> Get(const QString& uid);
// The entries of a bookmark list's text (an array of [uid, name, url, ...] arrays); none when
// the text is no JSON array.
std::optional<OnePasswordBookmarkEntries> EntriesFromBookmarkList(const QString& text);
// Tests: forget the cached reading and count readings from now on.
void ResetForTesting();
int ReadingsForTesting();
// The help page for missing bookmarks.
QString MissingBookmarkHelpURL();
} // namespace OnePassword
