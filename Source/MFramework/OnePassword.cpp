#include "MFramework/OnePassword.h"

#include <map>

#include <nlohmann/json.hpp>

#include <QCryptographicHash>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/FileOpener.h"
#include "Platform/QVFormat.h"
#include "Utility/Files/LibCrypto.h"
#include "Utility/Text/QVCaseFolding.h"
#include "Utility/Tokens/QVJSON.h"
#include "XCAF/XAlias.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr double kCacheSeconds = 5;
const QString kMetadataSuffix = QStringLiteral(".onepassword-item-metadata");

struct ReaderState
{
    std::optional<OnePasswordBookmarkEntries> last;
    double readAt = -1e300;
    QString metadataFolder;
    std::map<QString, QString> pathOfUID;
    std::map<QString, QString> vaultOfUID;
    int readings = 0;
};

ReaderState& State()
{
    static ReaderState state;
    return state;
}

bool ReaderIsOff()
{
    return QVPreferences::GetBoolean(QVPreferences::kDisable1PasswordID, false) ||
           QVPreferences::GetBoolean(QVPreferences::k1PasswordFailedID, false);
}

std::optional<QString> StringValue(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<QString> ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

QString SHA256Hex(const QString& text)
{
    const QByteArray data = text.toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const LibCrypto* crypto = LibCrypto::Get();
    if (!crypto)
        return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    crypto->Digest(data.constData(), size_t(data.size()), digest, &length, crypto->sha256(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

// Hands a URL to 1Password (its scheme's handler); false when the text is no URL or nothing
// could be started.
bool OpenURLText(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || text.contains(u' '))
        return false;
    return bool(Platform::OpenWithDefaultApplication(url.toString(QUrl::FullyEncoded)));
}

std::optional<OnePasswordBookmarkEntries> ReadMetadataFolder(const QString& folder)
{
    ReaderState& state = State();
    state.pathOfUID.clear();
    state.vaultOfUID.clear();
    OnePasswordBookmarkEntries entries;
    const QDir root(folder);
    for (const QString& vault : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    {
        const QDir vaultFolder(root.filePath(vault));
        for (const QString& name : vaultFolder.entryList(QDir::Files, QDir::Name))
        {
            if (!name.endsWith(kMetadataSuffix))
                continue;
            const QString path = vaultFolder.filePath(name);
            if (auto entry = OnePasswordBookmarkEntry::entryWithJSONPath(path, vault))
            {
                state.pathOfUID[entry->uid] = path;
                state.vaultOfUID[entry->uid] = entry->vuid;
                entries.push_back(std::move(entry));
            }
        }
    }
    if (entries.empty())
    {
        state.pathOfUID.clear();
        state.vaultOfUID.clear();
        QVLog("display", "Failed to read any 1Password json entries from folder %@", folder);
        return std::nullopt;
    }
    return entries;
}

std::optional<OnePasswordBookmarkEntries> ReadBookmarkList(const QString& path)
{
    const std::optional<QString> text = ReadText(path);
    if (!text)
    {
        QVLog("display", "Failed to read 1Password json file %@", path);
        return std::nullopt;
    }
    std::optional<OnePasswordBookmarkEntries> entries = OnePassword::EntriesFromBookmarkList(*text);
    if (!entries)
    {
        QVLog("display", "Failed to parse 1Password json file %@", path);
        return std::nullopt;
    }
    if (entries->empty())
    {
        QVLog("display", "Failed to read any 1Password json entries from file %@", path);
        return std::nullopt;
    }
    return entries;
}

std::optional<OnePasswordBookmarkEntries> Finish(std::optional<OnePasswordBookmarkEntries> result)
{
    State().last = result;
    QVPreferences::SetBoolean(QVPreferences::k1PasswordFailedID, false);
    return result;
}

std::optional<OnePasswordBookmarkEntries> ReadAll()
{
    ReaderState& state = State();
    ++state.readings;
    const QString configured = XAlias::ExpandTilde(QVPreferences::Get(QVPreferences::kOnePasswordJSONPathID));
    if (!configured.isEmpty())
    {
        const QFileInfo info(configured);
        if (info.isDir())
        {
            state.metadataFolder = configured;
            return Finish(ReadMetadataFolder(configured));
        }
        if (info.isFile() && configured.endsWith(QLatin1String(".json")))
            return Finish(ReadBookmarkList(configured));
    }
    // The locations 1Password uses on the other platform.
    for (const char* folder :
         {"~/Library/Containers/com.agilebits.onepassword7/Data/Library/Caches/Metadata/1Password",
          "~/Library/Caches/Metadata/1Password/",
          "~/Library/Containers/2BUA8C4S2C.com.agilebits.onepassword-osx-helper/Data/Library/Caches/Metadata/"
          "1Password"})
    {
        const QString path = XAlias::ExpandTilde(QString::fromLatin1(folder));
        if (QFileInfo(path).isDir())
        {
            state.metadataFolder = path;
            return Finish(ReadMetadataFolder(path));
        }
    }
    QString newest;
    QDateTime newestDate;
    for (const char* file :
         {"~/Library/Group Containers/2BUA8C4S2C.com.agilebits/Library/Application Support/1Password/3rd "
          "Party "
          "Integration/bookmarks-default.json",
          "~/Library/Containers/com.agilebits.onepassword7/Data/Library/Caches/Metadata/1Password/"
          "bookmarks-default.json",
          "~/Library/Caches/Metadata/1Password/bookmarks-default.json",
          "~/Library/Containers/2BUA8C4S2C.com.agilebits.onepassword-osx-helper/Data/Library/3rd Party "
          "Integration/bookmarks-default.json",
          "~/Library/Containers/2BUA8C4S2C.com.agilebits.onepassword4-helper/Data/Library/3rd Party "
          "Integration/bookmarks-default.json",
          "~/Library/Application Support/1Password 4/3rd Party Integration/bookmarks-default.json"})
    {
        const QFileInfo info(XAlias::ExpandTilde(QString::fromLatin1(file)));
        if (info.isFile() && (newest.isEmpty() || info.lastModified() > newestDate))
        {
            newest = info.filePath();
            newestDate = info.lastModified();
        }
    }
    if (!newest.isEmpty())
        return Finish(ReadBookmarkList(newest));
    QVLog("1Password", "Failed to find any 1Password metadata folder or bookmarks-default.json file");
    return Finish(std::nullopt);
}

// Logs why an entry cannot be opened or viewed; true when it can go on.
bool Openable(const OnePasswordBookmarkEntry& entry, const char* missingMessage, const char* emptyUIDMessage)
{
    if (entry.missing)
    {
        OpenURLText(OnePassword::MissingBookmarkHelpURL());
        QVLog("display", "%s", missingMessage);
        return false;
    }
    if (entry.uid.isEmpty())
    {
        QVLog("display", emptyUIDMessage, entry.name);
        return false;
    }
    return true;
}
} // namespace

// ---- OnePasswordBookmarkEntry

std::shared_ptr<OnePasswordBookmarkEntry> OnePasswordBookmarkEntry::missingEntryWithUID(const QString& uid)
{
    QVAssertMessage(!uid.isEmpty(), "uid");
    auto entry = std::make_shared<OnePasswordBookmarkEntry>();
    entry->old = true;
    entry->missing = true;
    entry->uid = uid.isEmpty() ? QStringLiteral("X") : uid;
    entry->name = QStringLiteral("None Selected");
    entry->urls = {OnePassword::MissingBookmarkHelpURL()};
    return entry;
}

std::shared_ptr<OnePasswordBookmarkEntry>
OnePasswordBookmarkEntry::entryWithName(const QString& name, const QString& uid,
                                        const std::optional<QString>& url)
{
    QVAssertMessage(!uid.isEmpty(), "uid");
    auto entry = std::make_shared<OnePasswordBookmarkEntry>();
    entry->old = true;
    entry->uid = uid.isEmpty() ? QStringLiteral("X") : uid;
    entry->name = name.isEmpty() ? QStringLiteral("Unknown") : name;
    if (url)
        entry->urls = {*url};
    return entry;
}

std::shared_ptr<OnePasswordBookmarkEntry> OnePasswordBookmarkEntry::entryWithJSON(const nlohmann::json& json,
                                                                                  const QString& vuid)
{
    const QString uid = StringValue(json, "uuid").value_or(QString());
    const QString vault =
        StringValue(json, "vaultUUID").value_or(StringValue(json, "profileUUID").value_or(vuid));
    if (uid.isEmpty() || vault.isEmpty())
        return nullptr;
    auto entry = std::make_shared<OnePasswordBookmarkEntry>();
    entry->uid = uid;
    entry->vuid = vault;
    const QString title = StringValue(json, "itemTitle").value_or(QString());
    entry->name = title.isEmpty() ? QStringLiteral("Unknown") : title;
    bool allStrings = false;
    if (json.is_object())
        if (const auto found = json.find("websiteURLs"); found != json.end() && found->is_array())
        {
            allStrings = true;
            for (const nlohmann::json& url : *found)
                if (url.is_string())
                    entry->urls << QString::fromStdString(url.get<std::string>());
                else
                    allStrings = false;
        }
    if (!allStrings)
        entry->urls = {OnePassword::MissingBookmarkHelpURL()};
    return entry;
}

std::shared_ptr<OnePasswordBookmarkEntry> OnePasswordBookmarkEntry::entryWithJSONPath(const QString& path,
                                                                                      const QString& vuid)
{
    const std::optional<QString> text = ReadText(path);
    if (!text)
        return nullptr;
    const std::optional<nlohmann::json> json = qvr::JSONObject(*text);
    return json ? entryWithJSON(*json, vuid) : nullptr;
}

std::optional<QString> OnePasswordBookmarkEntry::OpenURLText(const std::optional<QString>& address) const
{
    if (missing || uid.isEmpty())
        return std::nullopt;
    if (!old)
        return address ? QVFormat("onepassword7://open_and_fill/%@/%@/%@", vuid, uid, SHA256Hex(*address))
                       : QVFormat("onepassword7://open_and_fill/%@/%@", vuid, uid);
    std::optional<QString> target = address;
    if (!target && urls.size() == 1)
        target = urls.first();
    if (!target)
        return std::nullopt;
    return *target +
           (target->contains(u'?') ? QVFormat("&onepasswdfill=%@", uid) : QVFormat("?onepasswdfill=%@", uid));
}

bool OnePasswordBookmarkEntry::open(const std::optional<QString>& address)
{
    if (!Openable(*this, "Failed attempt to open 1Password URL of missing entry",
                  "Failed attempt to open 1Password URL of '%@' with empty UID"))
        return false;
    const std::optional<QString> text = OpenURLText(address);
    if (!text)
    {
        QVLog("display", "Failed attempt to open 1Password URL of '%@' with empty URL", name);
        return false;
    }
    if (::OpenURLText(*text))
        return true;
    QVLog("display", "Failed attempt to open  1Password URL of '%@', invalid URL '%@'", name, *text);
    return false;
}

bool OnePasswordBookmarkEntry::view()
{
    if (!Openable(*this, "Failed attempt to open 1Password URL of missing entry",
                  "Failed attempt to open 1Password URL of '%@' with empty UID"))
        return false;
    const QString text =
        old ? QVFormat("onepassword://open/%@", uid) : QVFormat("onepassword7://view/%@/%@", vuid, uid);
    if (::OpenURLText(text))
        return true;
    if (old)
        QVLog("display", "Failed attempt to view  1Password URL of '%@', invalid URL '%@'", name, text);
    else
        QVLog("display", "Failed attempt to open  1Password URL of '%@', invalid URL '%@'", name, text);
    return false;
}

bool OnePasswordBookmarkEntry::viewOpen()
{
    if (!Openable(*this, "Failed attempt to view 1Password entry of missing entry",
                  "Failed attempt to view 1Password entry of '%@' with empty UID"))
        return false;
    if (old)
        return ::OpenURLText(QVFormat("onepassword://open/%@", uid));
    const QString folder = State().metadataFolder;
    if (folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(vuid + u'/' + QVFormat("%@_%@", vuid, uid) + kMetadataSuffix);
    return bool(Platform::OpenWithDefaultApplication(path));
}

int OnePasswordBookmarkEntry::compare(const OnePasswordBookmarkEntry& other) const
{
    const auto folded = [](const QString& a, const QString& b)
    {
        const int order = QVCaseInsensitiveCompare(a, b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    };
    if (const int byName = folded(name, other.name))
        return byName;
    if (!vuid.isEmpty() && !other.vuid.isEmpty())
        if (const int byVault = folded(vuid, other.vuid))
            return byVault;
    if (!uid.isEmpty() && !other.uid.isEmpty())
        return folded(uid, other.uid);
    return 0;
}

QString OnePasswordBookmarkEntry::description() const
{
    return QVFormat("OnePasswordBookmarkEntry %p for %@ (%@,%@,%@)", static_cast<const void*>(this),
                    old ? QStringLiteral("old") : QStringLiteral("new"), vuid, uid, name);
}

// ---- OnePassword

namespace OnePassword
{
std::optional<OnePasswordBookmarkEntries> Get()
{
    if (ReaderIsOff())
        return OnePasswordBookmarkEntries{};
    ReaderState& state = State();
    const double now = Platform::Clock::Get().EventTime();
    if (now - state.readAt < kCacheSeconds)
        return state.last;
    state.last.reset();
    state.readAt = now;
    // Left set only when the reading never finishes (the process ended during it).
    QVPreferences::SetBoolean(QVPreferences::k1PasswordFailedID, true);
    return ReadAll();
}

std::optional<OnePasswordBookmarkEntries> EntriesFromBookmarkList(const QString& text)
{
    // The shared reader refuses nesting deeper than its limit before parsing.
    const std::optional<nlohmann::json> json = qvr::JSONObject(text);
    if (!json || !json->is_array())
        return std::nullopt;
    OnePasswordBookmarkEntries entries;
    for (const nlohmann::json& element : *json)
    {
        if (!element.is_array() || element.size() <= 2 || !element[0].is_string() ||
            !element[1].is_string() || !element[2].is_string())
            continue;
        const QString uid = QString::fromStdString(element[0].get<std::string>());
        if (uid.isEmpty())
            continue;
        entries.push_back(OnePasswordBookmarkEntry::entryWithName(
            QString::fromStdString(element[1].get<std::string>()), uid,
            QString::fromStdString(element[2].get<std::string>())));
    }
    return entries;
}

std::shared_ptr<OnePasswordBookmarkEntry> Get(const QString& uid)
{
    if (uid.isEmpty() || ReaderIsOff())
        return nullptr;
    const ReaderState& state = State();
    const auto path = state.pathOfUID.find(uid);
    const auto vault = state.vaultOfUID.find(uid);
    if (path != state.pathOfUID.end() && vault != state.vaultOfUID.end())
        if (auto entry = OnePasswordBookmarkEntry::entryWithJSONPath(path->second, vault->second))
            return entry;
    const std::optional<OnePasswordBookmarkEntries> all = Get();
    if (!all)
        return nullptr;
    for (const auto& entry : *all)
        if (QVCaseInsensitiveEqual(entry->uid, uid))
            return entry;
    return nullptr;
}

void ResetForTesting()
{
    State() = ReaderState();
}

int ReadingsForTesting()
{
    return State().readings;
}

QString MissingBookmarkHelpURL()
{
    return QVOpen::LinkThroughURL(QStringLiteral("missing1passwordbookmark"));
}
} // namespace OnePassword
