#include "Defines/QVPreferences.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

#include "Defines/QVMacroEnableOverrides.h"
#include "Defines/QVWikiHelpData.h"
#include "Platform/Folders.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace QVPreferences
{

#define QV_PREFERENCE(domain, key, type, ...)                                                                \
    const Preference<PreferenceType::type> k##key##ID{                                                       \
        {QString::fromLatin1(k##domain##Domain), QStringLiteral(#key)}, __VA_ARGS__};
#include "Defines/QVPreferenceIDs.def"
#undef QV_PREFERENCE

} // namespace QVPreferences

namespace
{

using namespace QVPreferences;

constexpr int kUnknownErrorCode = -4960;
const QString kPreferencesFolderName = QStringLiteral("com.tollmere.quavrel");

// ---- The domain files ----

struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp StampOf(const struct stat& info)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    return stamp;
}

// The read batch of this thread: how deep, and which one (0 for none), so that a domain knows
// whether it already looked at its file in the current one.
thread_local int tBatchDepth = 0;
thread_local uint64_t tBatch = 0;
std::atomic<uint64_t> gBatches{0};

FileStamp StampOfPath(const QByteArray& path)
{
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return FileStamp();
    return StampOf(info);
}

class Domain
{
public:
    explicit Domain(const QString& name) : mName(name) {}

    QString FilePath() const { return Folder() + QLatin1Char('/') + mName + QStringLiteral(".plist"); }

    QVariant Value(const QString& key)
    {
        std::lock_guard lock(mMutex);
        Refresh();
        return mValues.value(key);
    }

    // Applies `change` to the freshly read values under the domain's file lock and writes
    // the result when it changed. Gives the key's value from before.
    QVariant Change(const QString& key, const std::function<bool(QVariantMap&)>& change)
    {
        QString problem;
        QString damaged;
        QVariant previous;
        {
            std::lock_guard lock(mMutex);
            const QString folder = Folder();
            Platform::CreateFolderWithParents(folder, 0700);
            const QByteArray lockPath = QFile::encodeName(FilePath() + QStringLiteral(".lock"));
            const int lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (lockFd < 0 || ::flock(lockFd, LOCK_EX) != 0)
                problem = QStringLiteral("Cannot lock the preferences of %1: %2")
                              .arg(mName, QString::fromLocal8Bit(strerror(errno)));
            else
            {
                mLoaded = false; // re-read whatever is there now
                bool writable = true;
                if (!Refresh() && mStamp.exists)
                {
                    // Keep what cannot be read instead of writing over it.
                    damaged = FilePath() + QStringLiteral(".damaged");
                    if (::rename(QFile::encodeName(FilePath()).constData(), QFile::encodeName(damaged).constData()) != 0)
                    {
                        problem = QStringLiteral("the preferences file of %1 cannot be read").arg(mName);
                        damaged.clear();
                        writable = false;
                    }
                    mStamp = FileStamp();
                }
                previous = mValues.value(key);
                QVariantMap values = mValues;
                if (writable && change(values))
                {
                    const QVResult<void> written =
                        PlistWriteFile(values, FilePath(), PlistFormat::Binary, 0600);
                    if (written)
                    {
                        mValues = values;
                        mStamp = StampOfPath(QFile::encodeName(FilePath()));
                    }
                    else
                        problem = written.error();
                }
            }
            if (lockFd >= 0)
                ::close(lockFd); // releases the flock
        }
        // Logging reads preferences itself: only after the domain is unlocked.
        if (!damaged.isEmpty())
            QVLog("always", "The preferences file of %@ could not be read and was moved to %@", mName, damaged);
        if (!problem.isEmpty())
            QVLog("always", "Could not save the preference %@: %@", key, problem);
        return previous;
    }

    void Forget()
    {
        std::lock_guard lock(mMutex);
        mStamp = FileStamp();
        mLoaded = false;
        mValues.clear();
    }

private:
    static QString Folder() { return Platform::ConfigHomeFolder() + QLatin1Char('/') + kPreferencesFolderName; }

    // Re-reads the file when it changed since the last read. False when a file exists that
    // cannot be read as a dictionary (its values then count as empty).
    bool Refresh()
    {
        if (tBatch != 0 && mLoaded && mBatch == tBatch)
            return mReadable;
        mBatch = tBatch;
        const QByteArray& path = EncodedFilePath();
        struct stat info;
        if (::stat(path.constData(), &info) != 0)
        {
            const bool missing = errno == ENOENT || errno == ENOTDIR;
            mStamp = FileStamp();
            mStamp.exists = !missing;
            mValues.clear();
            mLoaded = missing;
            return mReadable = missing;
        }
        if (mLoaded && StampOf(info) == mStamp)
            return mReadable;

        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fstat(fd, &info) != 0)
        {
            if (fd >= 0)
                ::close(fd);
            mStamp = FileStamp();
            mStamp.exists = true;
            mValues.clear();
            mLoaded = false;
            return mReadable = false;
        }
        QByteArray bytes;
        bytes.resize(info.st_size);
        qsizetype got = 0;
        while (got < bytes.size())
        {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        ::close(fd);
        bytes.resize(got);
        const auto value = PlistFromData(bytes);
        mReadable = value && PlistIsDictionary(*value);
        mValues = mReadable ? *PlistDictionary(*value) : QVariantMap();
        mStamp = StampOf(info);
        mLoaded = true;
        return mReadable;
    }

    // The file's path for the system calls, made again only when a variable that places the
    // preferences folder has changed (the home folder and the configuration folder).
    const QByteArray& EncodedFilePath()
    {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        const char* home = std::getenv("HOME");
        const auto same = [](const char* now, const std::optional<std::string>& seen) {
            return now ? seen && *seen == now : !seen;
        };
        if (mEncodedPath.isEmpty() || !same(config, mConfigSeen) || !same(home, mHomeSeen))
        {
            mConfigSeen = config ? std::optional<std::string>(config) : std::nullopt;
            mHomeSeen = home ? std::optional<std::string>(home) : std::nullopt;
            mEncodedPath = QFile::encodeName(FilePath());
        }
        return mEncodedPath;
    }

    const QString mName;
    std::mutex mMutex;
    std::optional<std::string> mConfigSeen;
    std::optional<std::string> mHomeSeen;
    QByteArray mEncodedPath;
    FileStamp mStamp;
    // The read batch in which the file was last looked at (see ReadBatch).
    uint64_t mBatch = 0;
    bool mLoaded = false;
    bool mReadable = true;
    QVariantMap mValues;
};

Domain& DomainNamed(const QString& name)
{
    // Two domains in practice; never destroyed, as any thread may read at exit.
    static std::mutex mutex;
    static auto* domains = new std::unordered_map<QString, std::unique_ptr<Domain>>();
    std::lock_guard lock(mutex);
    auto& slot = (*domains)[name];
    if (!slot)
        slot = std::make_unique<Domain>(name);
    return *slot;
}

QVariant Read(const PreferenceID& id)
{
    return DomainNamed(id.domain).Value(id.key);
}

// Puts `value` under `key`; whether that changed what `values` held.
bool StoreValue(QVariantMap& values, const QString& key, const QVariant& value)
{
    const auto it = values.constFind(key);
    if (it != values.constEnd() && it->typeId() == value.typeId() && PlistEqual(*it, value))
        return false;
    values.insert(key, value);
    return true;
}

QVariant Write(const PreferenceID& id, const QVariant& value)
{
    return DomainNamed(id.domain).Change(id.key, [&](QVariantMap& values) { return StoreValue(values, id.key, value); });
}

// Several values, each domain's file written once.
void WriteSeveral(const std::vector<std::pair<PreferenceID, QVariant>>& entries)
{
    std::vector<QString> domains;
    for (const auto& [id, value] : entries)
        if (std::find(domains.begin(), domains.end(), id.domain) == domains.end())
            domains.push_back(id.domain);
    for (const QString& domain : domains)
        DomainNamed(domain).Change(QString(), [&](QVariantMap& values) {
            bool changed = false;
            for (const auto& [id, value] : entries)
                if (id.domain == domain)
                    changed = StoreValue(values, id.key, value) || changed;
            return changed;
        });
}

// ---- Hooks ----

std::mutex gHookMutex;
std::function<void()> gSecurityUpdatedHook;

// ---- Cached per process ----

std::mutex gCacheMutex;
std::optional<QString> gFolderName;
std::optional<QString> gMacUUID;
std::optional<QString> gMacRemoteUUID;

// The folder name comes from a preference; it must stay one plain folder name.
bool IsPlainFolderName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0')) && name != kPreferencesFolderName;
}

QString FolderName()
{
    std::lock_guard lock(gCacheMutex);
    if (!gFolderName)
    {
        const QString stored = Get(kPreferenceFolderNameID);
        gFolderName = IsPlainFolderName(stored) ? stored : kPreferenceFolderNameID.defaultValue;
    }
    return *gFolderName;
}

bool IsValidMachineIdentifier(const QString& text)
{
    if (text.size() < 8 || text.size() > 64)
        return false;
    for (const QChar c : text)
    {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

QString MachineIdentifier(std::optional<QString>& cache, const Preference<QString>& id, const char* logLine)
{
    std::unique_lock lock(gCacheMutex);
    if (!cache)
        cache = Get(id);
    if (IsValidMachineIdentifier(*cache))
        return *cache;
    const bool hadValue = !cache->isEmpty();
    cache = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString fresh = *cache;
    lock.unlock();
    Set(id, fresh);
    if (hadValue)
        QVLog("always", "%s", logLine);
    return fresh;
}

std::optional<qint64> StoredInteger(const QVariant& value)
{
    if (const auto integer = PlistInteger(value))
        return integer;
    if (PlistIsReal(value))
    {
        const double real = *PlistReal(value);
        if (!std::isfinite(real) || real >= 9223372036854775808.0 || real < -9223372036854775808.0)
            return std::nullopt;
        return static_cast<qint64>(real);
    }
    return std::nullopt;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

std::optional<uint32_t> StoredUnsigned(const QVariant& value)
{
    const auto integer = StoredInteger(value);
    if (integer && *integer >= 0 && *integer <= 4294967295LL)
        return uint32_t(*integer);
    return std::nullopt;
}

std::optional<float> StoredFloat(const QVariant& value)
{
    if (const auto real = PlistReal(value))
        return float(*real);
    return std::nullopt;
}

// A colour text of 3, 6 or 8 hexadecimal digits; the shorter forms keep `base`'s alpha.
std::optional<RGBAColor> StoredColour(const QVariant& value, RGBAColor base)
{
    const auto text = PlistString(value);
    if (!text || (text->size() != 3 && text->size() != 6 && text->size() != 8))
        return std::nullopt;
    int digits[8];
    for (qsizetype i = 0; i < text->size(); ++i)
        if ((digits[i] = HexDigit(text->at(i))) < 0)
            return std::nullopt;
    RGBAColor colour = base;
    if (text->size() == 3)
    {
        colour.red = uint16_t(digits[0] * 17);
        colour.green = uint16_t(digits[1] * 17);
        colour.blue = uint16_t(digits[2] * 17);
        return colour;
    }
    colour.red = uint16_t(digits[0] * 16 + digits[1]);
    colour.green = uint16_t(digits[2] * 16 + digits[3]);
    colour.blue = uint16_t(digits[4] * 16 + digits[5]);
    if (text->size() == 8)
        colour.alpha = uint16_t(digits[6] * 16 + digits[7]);
    return colour;
}

// What a colour without a fixed default takes for alpha when its text gives none.
constexpr RGBAColor kOptionalColourBase{0, 0, 0, 128};

// The stored value when it is of kind T; the same rules as the default-taking getters.
template <typename T>
std::optional<T> Stored(const QVariant& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return PlistBool(value);
    else if constexpr (std::is_same_v<T, QString>)
        return PlistString(value);
    else if constexpr (std::is_same_v<T, uint32_t>)
        return StoredUnsigned(value);
    else if constexpr (std::is_same_v<T, qint64>)
        return StoredInteger(value);
    else if constexpr (std::is_same_v<T, float>)
        return StoredFloat(value);
    else if constexpr (std::is_same_v<T, double>)
        return PlistReal(value);
    else if constexpr (std::is_same_v<T, QVariantList>)
        return PlistArray(value);
    else if constexpr (std::is_same_v<T, QVariantMap>)
        return PlistDictionary(value);
    else if constexpr (std::is_same_v<T, RGBAColor>)
        return StoredColour(value, kOptionalColourBase);
    else
        static_assert(sizeof(T) == 0, "no reading rule for this preference type");
}

template <typename T>
struct IsOptional : std::false_type
{
};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type
{
};

} // namespace

namespace QVPreferences
{

ReadBatch::ReadBatch()
{
    if (tBatchDepth++ == 0)
        tBatch = ++gBatches;
}

ReadBatch::~ReadBatch()
{
    if (--tBatchDepth == 0)
        tBatch = 0;
}

void Remove(const PreferenceID& id)
{
    DomainNamed(id.domain).Change(id.key, [&](QVariantMap& values) { return values.remove(id.key) > 0; });
}

bool Exists(const PreferenceID& id)
{
    return Read(id).isValid();
}

template <PreferenceValue T>
T Get(const Preference<T>& id)
{
    const QVariant value = Read(id);
    if constexpr (std::is_same_v<T, QVariant>)
        return value.isValid() ? value : id.defaultValue;
    else if constexpr (std::is_same_v<T, RGBAColor>)
        return StoredColour(value, id.defaultValue).value_or(id.defaultValue);
    else if constexpr (IsOptional<T>::value)
    {
        if (auto stored = Stored<typename T::value_type>(value))
            return stored;
        return id.defaultValue;
    }
    else
        return Stored<T>(value).value_or(id.defaultValue);
}

#define QV_INSTANTIATE(type) template PreferenceType::type Get(const Preference<PreferenceType::type>&);
QV_INSTANTIATE(Boolean)
QV_INSTANTIATE(Text)
QV_INSTANTIATE(Unsigned)
QV_INSTANTIATE(Integer)
QV_INSTANTIATE(Float)
QV_INSTANTIATE(Double)
QV_INSTANTIATE(Array)
QV_INSTANTIATE(Dictionary)
QV_INSTANTIATE(PropertyList)
QV_INSTANTIATE(Colour)
QV_INSTANTIATE(OptionalBoolean)
QV_INSTANTIATE(OptionalText)
QV_INSTANTIATE(OptionalUnsigned)
QV_INSTANTIATE(OptionalInteger)
QV_INSTANTIATE(OptionalFloat)
QV_INSTANTIATE(OptionalDouble)
QV_INSTANTIATE(OptionalColour)
#undef QV_INSTANTIATE

QString Get(const PreferenceID& id, const QString& defaultValue)
{
    return PlistString(Read(id)).value_or(defaultValue);
}

QString Get(const PreferenceID& id, const char* defaultValue)
{
    return Get(id, QString::fromUtf8(defaultValue));
}

std::optional<QString> Copy(const PreferenceID& id, const std::optional<QString>& defaultValue)
{
    if (auto text = PlistString(Read(id)))
        return text;
    return defaultValue;
}

void Set(const PreferenceID& id, const std::optional<QString>& value)
{
    QVAssertMessage(value.has_value(), "inString != nullptr");
    if (value)
        Write(id, *value);
}

void Set(const PreferenceID& id, const QString& value)
{
    Write(id, value);
}

void Set(const PreferenceID& id, const char* value)
{
    QVAssertMessage(value != nullptr, "inString != nullptr");
    if (value)
        Write(id, QString::fromUtf8(value));
}

int64_t GetAutoShow()
{
    if (Get(kAutoShowInsertActionByNameID))
        return kAutoShowInsertActionByName;
    return Get(kAutoShowActionsID) ? kAutoShowActionsLibrary : kAutoShowNothing;
}

void SetAutoShow(int64_t choice)
{
    QVAssertMessage(choice >= kAutoShowActionsLibrary && choice <= kAutoShowNothing, "inAutoShow");
    if (choice < kAutoShowActionsLibrary || choice > kAutoShowNothing)
        return;
    SetBoolean(kAutoShowInsertActionByNameID, choice == kAutoShowInsertActionByName);
    SetBoolean(kAutoShowActionsID, choice == kAutoShowActionsLibrary);
}

bool GetBoolean(const PreferenceID& id, bool defaultValue)
{
    return PlistBool(Read(id)).value_or(defaultValue);
}

void Get(const PreferenceID& id, bool* outValue, bool defaultValue)
{
    QVAssertMessage(outValue != nullptr, "outValue != nullptr");
    if (outValue)
        *outValue = GetBoolean(id, defaultValue);
}

void SetBoolean(const PreferenceID& id, bool value)
{
    Write(id, value);
}

void SetSecurityBoolean(const PreferenceID& id, bool value)
{
    const QVariant previous = Write(id, value);
    if (PlistBool(previous) == value)
        return;
    std::function<void()> hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gSecurityUpdatedHook;
    }
    if (hook)
        hook();
    else
        QVLog("always", "QV_EngineSecurityUpdated cannot be announced: notifications are not available yet");
}

void Get(const PreferenceID& id, uint32_t* outValue, uint32_t defaultValue)
{
    QVAssertMessage(outValue != nullptr, "outValue != nullptr");
    if (!outValue)
        return;
    *outValue = StoredUnsigned(Read(id)).value_or(defaultValue);
}

void Get(const PreferenceID& id, qint64* outValue, qint64 defaultValue)
{
    QVAssertMessage(outValue != nullptr, "outValue != nullptr");
    if (outValue)
        *outValue = StoredInteger(Read(id)).value_or(defaultValue);
}

void Get(const PreferenceID& id, float* outValue, float defaultValue)
{
    QVAssertMessage(outValue != nullptr, "outValue != nullptr");
    if (outValue)
        *outValue = StoredFloat(Read(id)).value_or(defaultValue);
}

void Get(const PreferenceID& id, double* outValue, double defaultValue)
{
    QVAssertMessage(outValue != nullptr, "outValue != nullptr");
    if (outValue)
        *outValue = PlistReal(Read(id)).value_or(defaultValue);
}

void Set(const PreferenceID& id, qint64 value)
{
    Write(id, QVariant(value));
}

void Set(const PreferenceID& id, int value)
{
    Write(id, QVariant(qint64(value)));
}

void Set(const PreferenceID& id, uint32_t value)
{
    Write(id, QVariant(qint64(value)));
}

void Set(const PreferenceID& id, double value)
{
    Write(id, QVariant(value));
}

void Set(const PreferenceID& id, float value)
{
    Write(id, QVariant(double(value)));
}

void Get(const PreferenceID& id, RGBAColor* outValue, RGBAColor defaultValue)
{
    QVAssertMessage(outValue != nullptr, "outValue != nullptr");
    if (outValue)
        *outValue = StoredColour(Read(id), defaultValue).value_or(defaultValue);
}

std::optional<QVariantMap> GetDictionary(const PreferenceID& id)
{
    return PlistDictionary(Read(id));
}

void Set(const PreferenceID& id, const QVariantMap& value)
{
    Write(id, value);
}

std::optional<QVariantList> GetArray(const PreferenceID& id)
{
    return PlistArray(Read(id));
}

void Set(const PreferenceID& id, const QVariantList& value)
{
    Set(id, QVariant(value));
}

void SetSeveral(const std::vector<std::pair<PreferenceID, QVariant>>& values)
{
    WriteSeveral(values);
}

int Copy(const PreferenceID& id, QVariant* holder)
{
    QVAssertMessage(holder != nullptr, "outValue != nullptr");
    const QVariant value = Read(id);
    if (holder)
        *holder = value;
    return value.isValid() ? 0 : kUnknownErrorCode;
}

void Set(const PreferenceID& id, const QVariant& value)
{
    QVAssertMessage(value.isValid() && !IsNullMarker(value), "inValue != nullptr");
    if (!value.isValid() || IsNullMarker(value))
        return;
    if (const QVResult<QByteArray> data = PlistToData(value, PlistFormat::Binary); !data)
    {
        QVLog("always", "Could not save the preference %@: %@", id.key, data.error());
        return;
    }
    Write(id, value);
}

QString FolderPath()
{
    const QString name = FolderName();
    const QString newPath = Platform::DataHomeFolder() + QLatin1Char('/') + name;
    const QString oldPath = Platform::ConfigHomeFolder() + QLatin1Char('/') + name;
    const QByteArray newBytes = QFile::encodeName(newPath);
    struct stat info;
    if (::lstat(newBytes.constData(), &info) != 0 && errno == ENOENT)
    {
        const QByteArray oldBytes = QFile::encodeName(oldPath);
        if (::lstat(oldBytes.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            ::rename(oldBytes.constData(), newBytes.constData()); // a failure leaves a new, empty folder
        ::mkdir(newBytes.constData(), 0700);
    }
    return newPath;
}

QString FilePath(const QString& fileName)
{
    return FolderPath() + QLatin1Char('/') + fileName;
}

QString FilePath(const QString& subfolder, const QString& fileName)
{
    const QString folder = FolderPath() + QLatin1Char('/') + subfolder;
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return folder + QLatin1Char('/') + fileName;
}

namespace
{
// The user's documents folder: XDG_DOCUMENTS_DIR (from the environment, else from the user's
// user-dirs.dirs, "$HOME/…" expanded), else ~/Documents. Only absolute values count.
QString DocumentsFolder()
{
    const QString home = Platform::HomeFolder();
    QString value = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    if (value.isEmpty())
    {
        QFile dirs(Platform::ConfigHomeFolder() + QStringLiteral("/user-dirs.dirs"));
        if (dirs.size() <= 64 * 1024 && dirs.open(QIODevice::ReadOnly))
            for (const QByteArray& raw : dirs.readAll().split('\n'))
            {
                const QString line = QString::fromUtf8(raw).trimmed();
                if (!line.startsWith(QLatin1String("XDG_DOCUMENTS_DIR=")))
                    continue;
                value = line.mid(int(qstrlen("XDG_DOCUMENTS_DIR=")));
                if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                    value = value.mid(1, value.size() - 2);
            }
    }
    if (value.startsWith(QLatin1String("$HOME")))
        value = home + value.mid(5);
    if (!value.startsWith(u'/') || value.contains(QLatin1String("/../")) || value.endsWith(QLatin1String("/..")))
        value = home + QStringLiteral("/Documents");
    while (value.size() > 1 && value.endsWith(u'/'))
        value.chop(1);
    return value;
}
} // namespace

void WriteWikiHelpData(const QString& fileName, const QString& text)
{
    // The names are the callers' own; one that would leave the folder is no help file.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("..") ||
        fileName == QLatin1String("."))
        return;
    const QString documents = DocumentsFolder();
    const QString folder = documents + QStringLiteral("/Quavrel Wiki Help Data");
    ::mkdir(QFile::encodeName(documents).constData(), 0700);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    QSaveFile file(folder + QLatin1Char('/') + fileName);
    if (file.open(QIODevice::WriteOnly))
    {
        file.write(text.toUtf8());
        file.commit();
    }
}

void GetUIDLocationPreferenceID(PreferenceID* outID, const QString& uid)
{
    QVAssertMessage(outID != nullptr, "outID != nullptr");
    if (outID)
        *outID = PreferenceID{QString::fromLatin1(kEngineDomain), QStringLiteral("WindowPosition-") + uid};
}

void GetNotificationPreferenceID(PreferenceID* outID, const QString& name)
{
    QVAssertMessage(outID != nullptr, "outID != nullptr");
    if (outID)
        *outID = PreferenceID{QString::fromLatin1(kEngineDomain), QStringLiteral("Notification-") + QString(name).remove(QLatin1Char(' '))};
}

void GetUnifiedCharPreferenceID(PreferenceID* outID, const QString& name)
{
    QVAssertMessage(outID != nullptr, "outID != nullptr");
    if (outID)
        *outID = PreferenceID{QString::fromLatin1(kEngineDomain), name};
}

QString GetOSAScriptCommand()
{
    return Get(kOSAScriptCommandID);
}

QString GetSwiftCommand()
{
    return Get(kSwiftCommandID);
}

QString GetShortcutsCommand()
{
    return Get(kShortcutsCommandID);
}

QString GetAutomatorCommand()
{
    return Get(kAutomatorCommandID);
}

QString MultipleClipboardSeparator()
{
    return Get(kMultipleClipboardSeparatorID);
}

QString MacUUID()
{
    return MachineIdentifier(gMacUUID, kMacUUIDID, "Regenerating MacUUID");
}

QString MacRemoteUUID()
{
    return MachineIdentifier(gMacRemoteUUID, kMacRemoteUUIDID, "Regenerating MacRemoteUUID");
}

void SetMacroEnableOverride(const QString& macroUID, bool enabled)
{
    QVMacroEnableOverrides::Set(macroUID, enabled);
}

void RemoveBogusDotDatFiles()
{
    QDirIterator it(FolderPath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString path = it.next();
        if (!it.fileName().startsWith(QLatin1String(".dat")))
            continue;
        const QByteArray bytes = QFile::encodeName(path);
        struct stat info;
        if (::lstat(bytes.constData(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(bytes.constData());
    }
}

QVariant ReadOwnDomain(const QString& key)
{
    const char* domain = Platform::GetProcessRole() == Platform::ProcessRole::Editor ? kEditorDomain : kEngineDomain;
    return DomainNamed(QString::fromLatin1(domain)).Value(key);
}

void SetSecurityUpdatedHook(std::function<void()> hook)
{
    std::lock_guard lock(gHookMutex);
    gSecurityUpdatedHook = std::move(hook);
}

QString DomainFilePath(const QString& domain)
{
    return DomainNamed(domain).FilePath();
}

void ResetForTesting()
{
    {
        std::lock_guard lock(gCacheMutex);
        gFolderName.reset();
        gMacUUID.reset();
        gMacRemoteUUID.reset();
    }
    DomainNamed(QString::fromLatin1(kEngineDomain)).Forget();
    DomainNamed(QString::fromLatin1(kEditorDomain)).Forget();
}

} // namespace QVPreferences
