// Every setting of the system, named by a (domain, key) pair, with setters that write through
// at once.
//
// Each domain is one binary property list, $XDG_CONFIG_HOME/com.tollmere.quavrel/<domain>.plist
// (mode 0600). A read checks whether the file changed (inode, size, modification time) and
// re-reads it, so a value that another process set is seen at the next read; reads never
// lock. A write takes an flock on "<domain>.plist.lock", re-reads, changes the one key and
// replaces the file atomically.
//
// The identifiers of QVPreferenceIDs.def carry their type and default, so a read is only
// `Get(kTokenTimeoutID)`: the result has the table's type, and a missing value or a stored
// value of another kind gives the table's default. A default thus lives in one line of the
// table instead of at every reader, where copies drift apart, and code that needs one kind
// takes `const Preference<T>&`, so handing it an identifier of another kind does not compile.
// A key with no fixed default has an Optional… type; its reader supplies what missing means.
// The forms that take a default argument remain for keys made at run time (window positions,
// notification kinds, switcher keys), which have no line in the table.
#pragma once

#include <concepts>
#include <utility>
#include <vector>
#include <cstdint>
#include <functional>
#include <optional>

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace QVPreferences
{

struct PreferenceID
{
    QString domain;
    QString key;
};

// Plain constants, so that identifiers made during static initialisation elsewhere can use them.
inline constexpr char kEditorDomain[] = "com.tollmere.quavrel.editor";
inline constexpr char kEngineDomain[] = "com.tollmere.quavrel.engine";

struct RGBAColor
{
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
    uint16_t alpha = 0;
    bool operator==(const RGBAColor&) const = default;
};

// The value types a table entry may have, by the names the table uses. Each reads as the
// matching default-taking getter below reads; an Optional… one is empty where that getter
// would return its default. An optional colour text without alpha digits has alpha 128.
namespace PreferenceType
{
using Boolean = bool;
using Text = QString;
using Unsigned = uint32_t;
using Integer = qint64;
using Float = float;
using Double = double;
using Array = QVariantList;
using Dictionary = QVariantMap;
using PropertyList = QVariant; // any stored value; invalid when missing
using Colour = RGBAColor;
using OptionalBoolean = std::optional<bool>;
using OptionalText = std::optional<QString>;
using OptionalUnsigned = std::optional<uint32_t>;
using OptionalInteger = std::optional<qint64>;
using OptionalFloat = std::optional<float>;
using OptionalDouble = std::optional<double>;
using OptionalColour = std::optional<RGBAColor>;
} // namespace PreferenceType

template <typename T>
concept PreferenceValue =
    std::same_as<T, bool> || std::same_as<T, QString> || std::same_as<T, uint32_t> || std::same_as<T, qint64> ||
    std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, QVariantList> ||
    std::same_as<T, QVariantMap> || std::same_as<T, QVariant> || std::same_as<T, RGBAColor> ||
    std::same_as<T, std::optional<bool>> || std::same_as<T, std::optional<QString>> ||
    std::same_as<T, std::optional<uint32_t>> || std::same_as<T, std::optional<qint64>> ||
    std::same_as<T, std::optional<float>> || std::same_as<T, std::optional<double>> ||
    std::same_as<T, std::optional<RGBAColor>>;

// An identifier of the table: its domain and key, with the type and default of its value.
template <PreferenceValue T>
struct Preference : PreferenceID
{
    using Value = T;
    T defaultValue;
};

#define QV_PREFERENCE(domain, key, type, ...) extern const Preference<PreferenceType::type> k##key##ID;
#include "Defines/QVPreferenceIDs.def"
#undef QV_PREFERENCE

// The stored value when it is of the entry's type, otherwise the entry's default.
template <PreferenceValue T>
T Get(const Preference<T>& id);

void Remove(const PreferenceID& id);
bool Exists(const PreferenceID& id);

// Text: the stored text, otherwise the default. A stored value of another type counts as
// missing.
QString Get(const PreferenceID& id, const QString& defaultValue);
QString Get(const PreferenceID& id, const char* defaultValue);
// The holder form: the stored text, or the default, which may be null.
std::optional<QString> Copy(const PreferenceID& id, const std::optional<QString>& defaultValue);
void Set(const PreferenceID& id, const std::optional<QString>& value);
void Set(const PreferenceID& id, const QString& value);
void Set(const PreferenceID& id, const char* value);

// Which tool opens for inserting actions: kAutoShowInsertActionByName when that preference is
// set, else kAutoShowActionsLibrary when the actions library shows (the default), else
// kAutoShowNothing.
inline constexpr int64_t kAutoShowActionsLibrary = 0;
inline constexpr int64_t kAutoShowInsertActionByName = 1;
inline constexpr int64_t kAutoShowNothing = 2;
int64_t GetAutoShow();
// Stores one of the three choices; another value is asserted and stores nothing.
void SetAutoShow(int64_t choice);

// Boolean: only a stored boolean counts.
bool GetBoolean(const PreferenceID& id, bool defaultValue);
void Get(const PreferenceID& id, bool* outValue, bool defaultValue);
void SetBoolean(const PreferenceID& id, bool value);
// Booleans go through SetBoolean so that a flag is never stored as a number.
void Set(const PreferenceID& id, bool value) = delete;
// As SetBoolean; then announces QV_EngineSecurityUpdated when the key had no value or its
// boolean value changed.
void SetSecurityBoolean(const PreferenceID& id, bool value);

// Numbers. Unsigned: a stored integer within 0 to 4294967295. The others: any stored number
// that converts (a real is truncated toward zero; booleans are not numbers here).
void Get(const PreferenceID& id, uint32_t* outValue, uint32_t defaultValue);
void Get(const PreferenceID& id, qint64* outValue, qint64 defaultValue);
void Get(const PreferenceID& id, float* outValue, float defaultValue);
void Get(const PreferenceID& id, double* outValue, double defaultValue);
void Set(const PreferenceID& id, qint64 value);
void Set(const PreferenceID& id, int value);
void Set(const PreferenceID& id, uint32_t value);
void Set(const PreferenceID& id, double value);
void Set(const PreferenceID& id, float value);

// Colour text of 3, 6 or 8 hexadecimal digits; anything else leaves the default.
void Get(const PreferenceID& id, RGBAColor* outValue, RGBAColor defaultValue);

std::optional<QVariantMap> GetDictionary(const PreferenceID& id);
void Set(const PreferenceID& id, const QVariantMap& value);
// The stored array; none when missing or not an array.
std::optional<QVariantList> GetArray(const PreferenceID& id);
void Set(const PreferenceID& id, const QVariantList& value);
// Stores each value as Set would (text as QString, numbers as qint64), with one write of each
// domain's file for all of them; later entries for the same key win.
void SetSeveral(const std::vector<std::pair<PreferenceID, QVariant>>& values);
// Any stored value: 0, or -4960 with an invalid holder when nothing is stored.
int Copy(const PreferenceID& id, QVariant* holder);
// Any property-list value; an invalid value or the null marker is a caller error.
void Set(const PreferenceID& id, const QVariant& value);

// The application-support folder ($XDG_DATA_HOME/<PreferenceFolderName>), moved from the
// old location ($XDG_CONFIG_HOME/<PreferenceFolderName>) when only that exists, and created
// when missing.
QString FolderPath();
QString FilePath(const QString& fileName);
// Creates the subfolder when missing.
QString FilePath(const QString& subfolder, const QString& fileName);

void GetUIDLocationPreferenceID(PreferenceID* outID, const QString& uid);
void GetNotificationPreferenceID(PreferenceID* outID, const QString& name);
void GetUnifiedCharPreferenceID(PreferenceID* outID, const QString& name);

QString GetOSAScriptCommand();
QString GetSwiftCommand();
QString GetShortcutsCommand();
QString GetAutomatorCommand();
QString MultipleClipboardSeparator();

// This machine's identifiers, regenerated (and stored) when empty or not 8 to 64 letters,
// digits and hyphens.
QString MacUUID();
QString MacRemoteUUID();

// Records the override in the enable-overrides file.
void SetMacroEnableOverride(const QString& macroUID, bool enabled);

// Deletes every regular file below the application-support folder whose name begins with
// ".dat".
void RemoveBogusDotDatFiles();

// Reads `key` of the running program's own domain (engine for the engine and the tools,
// editor for the editor); the logging facility's preference hook.
QVariant ReadOwnDomain(const QString& key);

// Announces QV_EngineSecurityUpdated (no user info, immediate delivery); bound by the
// notification centre. Unbound, the change is only logged.
void SetSecurityUpdatedHook(std::function<void()> hook);

// The path of a domain's file.
QString DomainFilePath(const QString& domain);
// Forgets the cached folder name, machine identifiers and parsed domains (tests).
void ResetForTesting();

// While one lives on a thread, each domain's file is looked at once at most by that thread's
// reads: a long synchronous pass (a list of a thousand rows, each reading the same settings)
// reads the settings as they were when it began instead of asking the file system thousands of
// times. Writes still go through at once. Nests; not shared between threads.
class ReadBatch
{
public:
    ReadBatch();
    ~ReadBatch();
    ReadBatch(const ReadBatch&) = delete;
    ReadBatch& operator=(const ReadBatch&) = delete;
};

} // namespace QVPreferences
