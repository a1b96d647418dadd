#include "XCAF/XPropertyList.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QXmlStreamReader>

#include <plist/plist.h>

#include "XCAF/XBinaryPropertyList.h"
#include "XCAF/XRegularFile.h"

namespace
{

// Seconds between the Unix epoch and the reference date of property-list dates (2001-01-01).
constexpr qint64 kReferenceDateMSecs = 978307200000LL;

struct PlistDeleter
{
    void operator()(void* node) const
    {
        if (node)
            plist_free(node);
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// XML cannot hold the control characters but tab, line feed and carriage return, raw or as
// references; the NUL is kept out of every form.
bool XMLCanHold(char16_t unit)
{
    return unit >= 0x20 || unit == u'\t' || unit == u'\n' || unit == u'\r';
}

int UIDTypeId()
{
    static const int kId = qMetaTypeId<PlistUID>();
    return kId;
}

bool IsIntegerTypeId(int type)
{
    switch (type)
    {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
            return true;
        default:
            return false;
    }
}

bool IsRealTypeId(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

// One integer kind: unsigned values above the signed range are reinterpreted, as the file
// format stores them in the same 64 bits.
qint64 IntegerValue(const QVariant& value)
{
    switch (value.typeId())
    {
        case QMetaType::Int:
            return *static_cast<const int*>(value.constData());
        case QMetaType::UInt:
            return *static_cast<const unsigned*>(value.constData());
        case QMetaType::LongLong:
            return *static_cast<const qlonglong*>(value.constData());
        case QMetaType::ULongLong:
            return static_cast<qint64>(*static_cast<const qulonglong*>(value.constData()));
        case QMetaType::Long:
            return *static_cast<const long*>(value.constData());
        case QMetaType::ULong:
            return static_cast<qint64>(*static_cast<const unsigned long*>(value.constData()));
        default:
            return 0;
    }
}

double RealValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Float)
        return *static_cast<const float*>(value.constData());
    return *static_cast<const double*>(value.constData());
}

// An integer equals a real only when the real holds exactly that integer.
bool IntegerEqualsReal(qint64 integer, double real)
{
    if (!std::isfinite(real) || real != std::trunc(real))
        return false;
    // 2^63 is exactly representable; anything at or beyond it is outside qint64.
    if (real < -9223372036854775808.0 || real >= 9223372036854775808.0)
        return false;
    return static_cast<qint64>(real) == integer;
}

// ---- Reading (libplist → variant) ----

QVariant DateFromNode(plist_t node)
{
    int32_t sec = 0;
    int32_t usec = 0;
    plist_get_date_val(node, &sec, &usec);
    // The library splits its stored seconds by truncation toward zero and reports the
    // fraction's magnitude, so a date before the reference date comes back with the wrong sign
    // on its fraction. Within the first second before it, the sign is lost entirely: compare
    // against the positive reading to tell.
    qint64 micros;
    if (sec < 0)
        micros = static_cast<qint64>(sec) * 1000000 - usec;
    else if (sec == 0 && usec != 0)
    {
        PlistPtr positive(plist_new_date(0, usec));
        micros = plist_compare_node_value(node, positive.get()) ? usec : -static_cast<qint64>(usec);
    }
    else
        micros = static_cast<qint64>(sec) * 1000000 + usec;
    // Round to the nearest millisecond (half away from zero).
    const qint64 msecs = micros >= 0 ? (micros + 500) / 1000 : -((-micros + 500) / 1000);
    return QDateTime::fromMSecsSinceEpoch(msecs + kReferenceDateMSecs, Qt::UTC);
}

// XML has no UID element: keyed archives write {"CF$UID": n} there, read back as a UID.
bool IsXMLUID(plist_t dict, uint64_t* value)
{
    if (plist_dict_get_size(dict) != 1)
        return false;
    plist_t item = plist_dict_get_item(dict, "CF$UID");
    if (!item || plist_get_node_type(item) != PLIST_UINT)
        return false;
    plist_get_uint_val(item, value);
    return true;
}

// Converts one parsed XML tree. Keys and short texts repeat throughout real files (every action
// has the same dozen keys), so each distinct one is made once per tree and shared: the
// allocations saved are most of the conversion's cost.
class NodeReader
{
public:
    QVariant Read(plist_t node)
    {
        switch (plist_get_node_type(node))
        {
            case PLIST_DICT:
                return ReadDictionary(node);
            case PLIST_ARRAY:
            {
                QVariantList list;
                const uint32_t count = plist_array_get_size(node);
                list.reserve(count);
                plist_array_iter iter = nullptr;
                plist_array_new_iter(node, &iter);
                if (!iter)
                    return list;
                for (uint32_t i = 0; i < count; ++i)
                {
                    plist_t item = nullptr;
                    plist_array_next_item(node, iter, &item);
                    if (!item)
                        break;
                    list.append(Read(item));
                }
                free(iter);
                return list;
            }
            case PLIST_STRING:
            case PLIST_KEY:
            {
                uint64_t length = 0;
                const char* text = plist_get_string_ptr(node, &length);
                if (text)
                    return Key(std::string_view(text, size_t(length)));
                char* copy = nullptr;
                plist_get_key_val(node, &copy);
                QString result = QString::fromUtf8(copy ? copy : "");
                free(copy);
                return result;
            }
            case PLIST_UINT:
            {
                uint64_t value = 0;
                plist_get_uint_val(node, &value);
                return QVariant(static_cast<qint64>(value));
            }
            case PLIST_REAL:
            {
                double value = 0;
                plist_get_real_val(node, &value);
                return QVariant(value);
            }
            case PLIST_BOOLEAN:
            {
                uint8_t value = 0;
                plist_get_bool_val(node, &value);
                return QVariant(value != 0);
            }
            case PLIST_DATE:
                return DateFromNode(node);
            case PLIST_DATA:
            {
                uint64_t length = 0;
                const char* bytes = plist_get_data_ptr(node, &length);
                return QByteArray(bytes ? bytes : "", bytes ? static_cast<qsizetype>(length) : 0);
            }
            case PLIST_UID:
            {
                uint64_t value = 0;
                plist_get_uid_val(node, &value);
                return QVariant::fromValue(PlistUID{value});
            }
            default:
                return QVariant();
        }
    }

private:
    struct ViewHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view view) const { return std::hash<std::string_view>()(view); }
    };
    static constexpr size_t kSharedKeyLength = 64;

    QVariant ReadDictionary(plist_t node)
    {
        uint64_t uid = 0;
        if (IsXMLUID(node, &uid))
            return QVariant::fromValue(PlistUID{uid});
        const uint32_t count = plist_dict_get_size(node);
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return QVariantMap();
        // Files list a dictionary's keys in order, so each entry normally goes at the map's end
        // (checked with one comparison); where a key repeats, the first one stays.
        std::map<QString, QVariant> map;
        int previous = kNoKey;
        for (uint32_t i = 0; i < count; ++i)
        {
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, nullptr, &item);
            plist_t keyNode = item ? plist_dict_item_get_key(item) : nullptr;
            if (!keyNode)
                break;
            QString name;
            if (!NameOfKey(keyNode, &previous, &name))
                break;
            map.emplace_hint(map.end(), std::move(name), Read(item));
        }
        free(iter);
        return QVariantMap(std::move(map));
    }

    QString Key(std::string_view utf8)
    {
        const int index = KeyIndex(utf8);
        return index == kNoKey ? QString::fromUtf8(utf8.data(), qsizetype(utf8.size())) : mTexts[size_t(index)].text;
    }

    // The index of a shared text, or kNoKey for one too long to share.
    int KeyIndex(std::string_view utf8)
    {
        if (utf8.size() > kSharedKeyLength)
            return kNoKey;
        const auto it = mTextIndex.find(utf8);
        if (it != mTextIndex.end())
            return it->second;
        const int index = int(mTexts.size());
        mTexts.push_back(SharedText{std::string(utf8), QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))});
        mTextIndex.emplace(mTexts.back().utf8, index);
        return index;
    }

    // Dictionaries of one kind list the same keys in the same order, so the key that followed
    // `previous` last time is tried first: comparing it in place spares copying the key out of
    // the library and looking it up. Returns false where the library gives no key.
    bool NameOfKey(plist_t keyNode, int* previous, QString* name)
    {
        int& guess = *previous == kNoKey ? mFirstKey : mTexts[size_t(*previous)].next;
        if (guess != kNoKey && plist_key_val_compare(keyNode, mTexts[size_t(guess)].utf8.c_str()) == 0)
        {
            *previous = guess;
            *name = mTexts[size_t(guess)].text;
            return true;
        }
        char* key = nullptr;
        plist_get_key_val(keyNode, &key);
        if (!key)
            return false;
        const std::string_view utf8(key);
        const int index = KeyIndex(utf8);
        *name = index == kNoKey ? QString::fromUtf8(utf8.data(), qsizetype(utf8.size())) : mTexts[size_t(index)].text;
        free(key);
        guess = index;
        *previous = index;
        return true;
    }

    static constexpr int kNoKey = -1;

    struct SharedText
    {
        std::string utf8;
        QString text;
        int next = kNoKey; // the key that last followed this one in a dictionary
    };

    // A deque: the index's views point into its strings, which must not move.
    std::deque<SharedText> mTexts;
    std::unordered_map<std::string_view, int, ViewHash> mTextIndex;
    int mFirstKey = kNoKey;
};

// ---- Checking XML input before the library sees it ----

// Containers nested deeper than this are refused: the library (and the conversion here) walks
// them recursively, and a hostile file could otherwise exhaust the stack.
constexpr unsigned kPropertyListMaxNesting = 1024;

// The library's XML reader is lenient where it should refuse: a key without a value is
// dropped, "abc" reads as the integer 0. This pass checks the document against the format
// first (and bounds the nesting, as freeing and converting the result are recursive), so that
// such a file is an error rather than a quietly different value.
class XMLPrecheck
{
public:
    explicit XMLPrecheck(const QByteArray& bytes) : mReader(bytes) {}

    QString Problem()
    {
        bool sawValue = false;
        while (!mReader.atEnd())
        {
            const auto token = mReader.readNext();
            if (token == QXmlStreamReader::StartElement)
            {
                const auto name = mReader.name();
                if (mFrames.empty() && name == u"plist" && !sawValue && !mInPlist)
                {
                    mInPlist = true;
                    continue;
                }
                if (sawValue && mFrames.empty())
                    return Fail(QStringLiteral("more than one top-level value"));
                QString problem = Element(name);
                if (!problem.isEmpty())
                    return problem;
                if (mFrames.empty())
                    sawValue = true;
            }
            else if (token == QXmlStreamReader::EndElement)
            {
                if (mFrames.empty())
                    continue; // </plist>
                Frame& frame = mFrames.back();
                if (frame.dictionary && frame.awaitingValue)
                    return Fail(QStringLiteral("a key without a value"));
                mFrames.pop_back();
                if (mFrames.empty())
                    sawValue = true;
                else
                    Counted();
            }
            else if (token == QXmlStreamReader::Characters && !mReader.isWhitespace())
                return Fail(QStringLiteral("text outside a value"));
        }
        if (mReader.hasError())
            return Fail(mReader.errorString());
        if (!sawValue)
            return Fail(QStringLiteral("no value"));
        return QString();
    }

private:
    struct Frame
    {
        bool dictionary = false;
        bool awaitingValue = false;
    };

    QString Fail(const QString& why) const
    {
        return QStringLiteral("The property list is malformed (line %1: %2).").arg(mReader.lineNumber()).arg(why);
    }

    // After a value (or a key) inside a container.
    void Counted(bool isKey = false)
    {
        if (!mFrames.empty() && mFrames.back().dictionary)
            mFrames.back().awaitingValue = isKey;
    }

    QString Element(QStringView name)
    {
        const bool inDictionary = !mFrames.empty() && mFrames.back().dictionary;
        const bool wantKey = inDictionary && !mFrames.back().awaitingValue;
        if (name == u"key")
        {
            if (!wantKey)
                return Fail(QStringLiteral("a key outside a dictionary's key position"));
            if (!ReadText())
                return Fail(QStringLiteral("a key holding elements"));
            Counted(true);
            return QString();
        }
        if (wantKey)
            return Fail(QStringLiteral("a value where a key belongs"));
        if (name == u"dict" || name == u"array")
        {
            if (mFrames.size() >= kPropertyListMaxNesting)
                return QStringLiteral("The property list nests containers too deeply.");
            mFrames.push_back(Frame{name == u"dict", false});
            return QString();
        }
        if (name == u"true" || name == u"false")
        {
            if (!ReadText() || !mText.trimmed().isEmpty())
                return Fail(QStringLiteral("a boolean with contents"));
        }
        else if (name == u"string")
        {
            if (!ReadText())
                return Fail(QStringLiteral("a string holding elements"));
        }
        else if (name == u"integer")
        {
            if (!ReadText() || !IsInteger(mText.trimmed()))
                return Fail(QStringLiteral("an integer that is not one"));
        }
        else if (name == u"real")
        {
            if (!ReadText() || !IsReal(mText.trimmed()))
                return Fail(QStringLiteral("a real that is not one"));
        }
        else if (name == u"date")
        {
            if (!ReadText() || !IsDate(mText.trimmed()))
                return Fail(QStringLiteral("a date that is not one"));
        }
        else if (name == u"data")
        {
            if (!ReadText() || !IsBase64(mText))
                return Fail(QStringLiteral("data that is not Base64"));
        }
        else
            return Fail(QStringLiteral("an unknown element <%1>").arg(name));
        Counted();
        return QString();
    }

    bool ReadText()
    {
        mText = mReader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        return !mReader.hasError();
    }

    static bool IsInteger(const QString& text)
    {
        QStringView digits = text;
        bool negative = false;
        if (digits.startsWith(u'-') || digits.startsWith(u'+'))
        {
            negative = digits.front() == u'-';
            digits = digits.mid(1);
        }
        bool ok = false;
        const bool hex = digits.startsWith(u"0x") || digits.startsWith(u"0X");
        const qulonglong magnitude = hex ? digits.mid(2).toULongLong(&ok, 16) : digits.toULongLong(&ok, 10);
        if (!ok || digits.isEmpty() || digits.contains(u'+') || digits.contains(u'-') || digits.contains(u' '))
            return false;
        return !negative || magnitude <= 9223372036854775808ULL;
    }

    static bool IsReal(const QString& text)
    {
        const QString lower = text.toLower();
        if (lower == u"nan" || lower == u"inf" || lower == u"+inf" || lower == u"-inf" || lower == u"infinity" ||
            lower == u"-infinity" || lower == u"+infinity")
            return true;
        bool ok = false;
        text.toDouble(&ok);
        return ok;
    }

    static bool IsDate(const QString& text)
    {
        // YYYY-MM-DDTHH:MM:SSZ
        static const char kShape[] = "dddd-dd-ddTdd:dd:ddZ";
        if (text.size() != qsizetype(sizeof kShape - 1))
            return false;
        for (qsizetype i = 0; i < text.size(); ++i)
        {
            const char16_t c = text[i].unicode();
            if (kShape[i] == 'd' ? (c < u'0' || c > u'9') : c != char16_t(kShape[i]))
                return false;
        }
        return true;
    }

    static bool IsBase64(const QString& text)
    {
        for (const QChar c : text)
        {
            const char16_t u = c.unicode();
            const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                            u == u'+' || u == u'/' || u == u'=' || u == u' ' || u == u'\t' || u == u'\r' || u == u'\n';
            if (!ok)
                return false;
        }
        return true;
    }

    QXmlStreamReader mReader;
    std::vector<Frame> mFrames;
    QString mText;
    bool mInPlist = false;
};

// ---- Writing (variant → libplist) ----

class NodeBuilder
{
public:
    explicit NodeBuilder(QString* error) : mError(error) {}

    plist_t Build(const QVariant& value)
    {
        const int type = value.typeId();
        switch (type)
        {
            case QMetaType::QVariantMap:
                return BuildDictionary(*static_cast<const QVariantMap*>(value.constData()));
            case QMetaType::QVariantList:
            {
                const auto& list = *static_cast<const QVariantList*>(value.constData());
                PlistPtr array(plist_new_array());
                for (const QVariant& item : list)
                {
                    plist_t child = Build(item);
                    if (!child)
                        return nullptr;
                    plist_array_append_item(array.get(), child);
                }
                return array.release();
            }
            case QMetaType::QStringList:
            {
                const auto& list = *static_cast<const QStringList*>(value.constData());
                PlistPtr array(plist_new_array());
                for (const QString& item : list)
                {
                    plist_t child = BuildString(item);
                    if (!child)
                        return nullptr;
                    plist_array_append_item(array.get(), child);
                }
                return array.release();
            }
            case QMetaType::QString:
                return BuildString(*static_cast<const QString*>(value.constData()));
            case QMetaType::Bool:
                return plist_new_bool(*static_cast<const bool*>(value.constData()) ? 1 : 0);
            case QMetaType::Double:
            case QMetaType::Float:
                return plist_new_real(RealValue(value));
            case QMetaType::QByteArray:
            {
                const auto& bytes = *static_cast<const QByteArray*>(value.constData());
                return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
            }
            case QMetaType::QDateTime:
                return BuildDate(*static_cast<const QDateTime*>(value.constData()));
            default:
                break;
        }
        if (IsIntegerTypeId(type))
            return plist_new_uint(static_cast<uint64_t>(IntegerValue(value)));
        if (type == UIDTypeId())
            return plist_new_uid(static_cast<const PlistUID*>(value.constData())->value);
        if (!value.isValid())
            Fail(QStringLiteral("A property list cannot hold a missing value."));
        else if (type == QMetaType::Nullptr)
            Fail(QStringLiteral("A property list cannot hold the null marker."));
        else
            Fail(QStringLiteral("A property list cannot hold a value of type %1.")
                     .arg(QString::fromUtf8(value.metaType().name())));
        return nullptr;
    }

private:
    plist_t BuildDictionary(const QVariantMap& map)
    {
        PlistPtr dict(plist_new_dict());
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        {
            const QByteArray key = Utf8(it.key());
            if (key.isNull())
                return nullptr;
            plist_t child = Build(it.value());
            if (!child)
                return nullptr;
            plist_dict_set_item(dict.get(), key.constData(), child);
        }
        return dict.release();
    }

    plist_t BuildString(const QString& text)
    {
        const QByteArray bytes = Utf8(text);
        if (bytes.isNull())
            return nullptr;
        return plist_new_string(bytes.constData());
    }

    // The library keeps texts as C strings, so a NUL character would silently cut the text. XML
    // cannot hold the other control characters either, raw or as references (the library
    // writes them raw, and no XML reader accepts the result); tab, line feed and carriage
    // return are fine (the last is escaped after writing).
    QByteArray Utf8(const QString& text)
    {
        for (const QChar c : text)
        {
            const char16_t unit = c.unicode();
            if (XMLCanHold(unit))
                continue;
            Fail(unit == 0 ? QStringLiteral("A property-list text cannot contain a NUL character.")
                           : QStringLiteral("An XML property list cannot hold the control character U+%1.")
                                 .arg(QString::number(unit, 16).toUpper().rightJustified(4, u'0')));
            return QByteArray();
        }
        QByteArray bytes = text.toUtf8();
        if (bytes.isNull())
            bytes = QByteArray("");
        return bytes;
    }

    plist_t BuildDate(const QDateTime& date)
    {
        if (!date.isValid())
        {
            Fail(QStringLiteral("A property list cannot hold an invalid date."));
            return nullptr;
        }
        const qint64 msecs = date.toMSecsSinceEpoch() - kReferenceDateMSecs;
        // The library keeps seconds in 32 bits: dates beyond its range are clamped.
        qint64 sec = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
        qint64 ms = msecs - sec * 1000;
        if (sec > std::numeric_limits<int32_t>::max())
        {
            sec = std::numeric_limits<int32_t>::max();
            ms = 0;
        }
        else if (sec < std::numeric_limits<int32_t>::min() + 1)
        {
            sec = std::numeric_limits<int32_t>::min() + 1;
            ms = 0;
        }
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(ms * 1000));
    }

    void Fail(const QString& text)
    {
        if (mError && mError->isEmpty())
            *mError = text;
    }

    QString* mError;
};

// The buffer that libplist hands back is freed by its own function.
template <void (*FreeFunction)(char*)>
struct BufferDeleter
{
    void operator()(char* buffer) const
    {
        if (buffer)
            FreeFunction(buffer);
    }
};

QString ErrnoText(int code)
{
    return QString::fromLocal8Bit(strerror(code));
}

bool WriteAll(int fd, const char* bytes, size_t length)
{
    while (length > 0)
    {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// A write killed between creating its temporary file and renaming it leaves the temporary
// behind for good. The next write into the folder clears such leftovers: our own naming only
// (".<name>.plist.XXXXXX", a regular file of this user) and only older than a minute, so that a
// write in progress in another process keeps its file.
void ClearStaleTemporaries(const QByteArray& folder)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string_view name(entry->d_name);
        constexpr std::string_view kExtension = ".plist.";
        if (name.size() < 1 + 1 + kExtension.size() + 6 || name.front() != '.')
            continue;
        const std::string_view suffix = name.substr(name.size() - 6);
        if (name.substr(name.size() - 6 - kExtension.size(), kExtension.size()) != kExtension ||
            !std::all_of(suffix.begin(), suffix.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || now - info.st_mtime < 60)
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace

// ---- The null marker and emptiness ----

QVariant PlistNullMarker()
{
    return QVariant::fromValue(nullptr);
}

bool IsNullMarker(const QVariant& value)
{
    return value.typeId() == QMetaType::Nullptr;
}

bool IsEmpty(const QVariant& value)
{
    switch (value.typeId())
    {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            return true;
        case QMetaType::QString:
            return static_cast<const QString*>(value.constData())->isEmpty();
        case QMetaType::QByteArray:
            return static_cast<const QByteArray*>(value.constData())->isEmpty();
        case QMetaType::QVariantMap:
            return static_cast<const QVariantMap*>(value.constData())->isEmpty();
        case QMetaType::QVariantList:
            return static_cast<const QVariantList*>(value.constData())->isEmpty();
        case QMetaType::QStringList:
            return static_cast<const QStringList*>(value.constData())->isEmpty();
        case QMetaType::QVariantHash:
            return static_cast<const QVariantHash*>(value.constData())->isEmpty();
        default:
            return false;
    }
}

// ---- Type tests ----

bool PlistIsString(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

bool PlistIsInteger(const QVariant& value)
{
    return IsIntegerTypeId(value.typeId());
}

bool PlistIsReal(const QVariant& value)
{
    return IsRealTypeId(value.typeId());
}

bool PlistIsBool(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool;
}

bool PlistIsNumber(const QVariant& value, bool booleansCount)
{
    const int type = value.typeId();
    return IsIntegerTypeId(type) || IsRealTypeId(type) || (booleansCount && type == QMetaType::Bool);
}

bool PlistIsDictionary(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

bool PlistIsArray(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

bool PlistIsData(const QVariant& value)
{
    return value.typeId() == QMetaType::QByteArray;
}

bool PlistIsDate(const QVariant& value)
{
    return value.typeId() == QMetaType::QDateTime;
}

bool PlistIsUID(const QVariant& value)
{
    return value.typeId() == UIDTypeId();
}

// ---- Type-strict reads ----

std::optional<QString> PlistString(const QVariant& value)
{
    if (!PlistIsString(value))
        return std::nullopt;
    return *static_cast<const QString*>(value.constData());
}

std::optional<qint64> PlistInteger(const QVariant& value)
{
    if (!PlistIsInteger(value))
        return std::nullopt;
    return IntegerValue(value);
}

std::optional<qint64> PlistIntegerIn(const QVariant& value, qint64 low, qint64 high)
{
    const std::optional<qint64> number = PlistInteger(value);
    if (!number || *number < low || *number > high)
        return std::nullopt;
    return number;
}

std::optional<uint32_t> PlistUnsigned32(const QVariant& value)
{
    if (const std::optional<qint64> integer = PlistInteger(value))
    {
        if (*integer < 0 || *integer > qint64(UINT32_MAX))
            return std::nullopt;
        return uint32_t(*integer);
    }
    if (PlistIsReal(value))
    {
        const double real = *PlistReal(value);
        if (!std::isfinite(real) || real <= -1.0 || real >= 4294967296.0)
            return std::nullopt;
        return uint32_t(qint64(real));
    }
    return std::nullopt;
}

std::optional<double> PlistReal(const QVariant& value)
{
    const int type = value.typeId();
    if (IsRealTypeId(type))
        return RealValue(value);
    if (type == QMetaType::ULongLong || type == QMetaType::ULong)
        return static_cast<double>(value.toULongLong());
    if (IsIntegerTypeId(type))
        return static_cast<double>(IntegerValue(value));
    return std::nullopt;
}

std::optional<bool> PlistBool(const QVariant& value)
{
    if (!PlistIsBool(value))
        return std::nullopt;
    return *static_cast<const bool*>(value.constData());
}

std::optional<QVariantMap> PlistDictionary(const QVariant& value)
{
    if (!PlistIsDictionary(value))
        return std::nullopt;
    return *static_cast<const QVariantMap*>(value.constData());
}

std::optional<QVariantList> PlistArray(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantList)
        return *static_cast<const QVariantList*>(value.constData());
    if (value.typeId() == QMetaType::QStringList)
    {
        QVariantList list;
        const auto& strings = *static_cast<const QStringList*>(value.constData());
        list.reserve(strings.size());
        for (const QString& s : strings)
            list.append(s);
        return list;
    }
    return std::nullopt;
}

std::optional<QByteArray> PlistData(const QVariant& value)
{
    if (!PlistIsData(value))
        return std::nullopt;
    return *static_cast<const QByteArray*>(value.constData());
}

std::optional<QDateTime> PlistDate(const QVariant& value)
{
    if (!PlistIsDate(value))
        return std::nullopt;
    return *static_cast<const QDateTime*>(value.constData());
}

// ---- Equality ----

bool PlistEqual(const QVariant& a, const QVariant& b)
{
    const int ta = a.typeId();
    const int tb = b.typeId();

    const bool aInt = IsIntegerTypeId(ta), bInt = IsIntegerTypeId(tb);
    const bool aReal = IsRealTypeId(ta), bReal = IsRealTypeId(tb);
    if ((aInt || aReal) && (bInt || bReal))
    {
        if (aInt && bInt)
            return IntegerValue(a) == IntegerValue(b);
        if (aReal && bReal)
            return RealValue(a) == RealValue(b);
        return aInt ? IntegerEqualsReal(IntegerValue(a), RealValue(b)) : IntegerEqualsReal(IntegerValue(b), RealValue(a));
    }

    const bool aArray = ta == QMetaType::QVariantList || ta == QMetaType::QStringList;
    const bool bArray = tb == QMetaType::QVariantList || tb == QMetaType::QStringList;
    if (aArray && bArray)
    {
        if (ta == QMetaType::QStringList && tb == QMetaType::QStringList)
            return *static_cast<const QStringList*>(a.constData()) == *static_cast<const QStringList*>(b.constData());
        const QVariantList la = *PlistArray(a);
        const QVariantList lb = *PlistArray(b);
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i)
            if (!PlistEqual(la[i], lb[i]))
                return false;
        return true;
    }

    if (ta != tb)
        return false;
    switch (ta)
    {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            return true;
        case QMetaType::QString:
            return *static_cast<const QString*>(a.constData()) == *static_cast<const QString*>(b.constData());
        case QMetaType::Bool:
            return *static_cast<const bool*>(a.constData()) == *static_cast<const bool*>(b.constData());
        case QMetaType::QByteArray:
            return *static_cast<const QByteArray*>(a.constData()) == *static_cast<const QByteArray*>(b.constData());
        case QMetaType::QDateTime:
            return *static_cast<const QDateTime*>(a.constData()) == *static_cast<const QDateTime*>(b.constData());
        case QMetaType::QVariantMap:
        {
            const auto& ma = *static_cast<const QVariantMap*>(a.constData());
            const auto& mb = *static_cast<const QVariantMap*>(b.constData());
            if (ma.size() != mb.size())
                return false;
            if (ma.isSharedWith(mb))
                return true;
            // Both are ordered by key, so one walk compares keys and values.
            for (auto ia = ma.constBegin(), ib = mb.constBegin(); ia != ma.constEnd(); ++ia, ++ib)
                if (ia.key() != ib.key() || !PlistEqual(ia.value(), ib.value()))
                    return false;
            return true;
        }
        default:
            break;
    }
    if (ta == UIDTypeId())
        return *static_cast<const PlistUID*>(a.constData()) == *static_cast<const PlistUID*>(b.constData());
    return false;
}

// ---- Parsing and serialising ----

QVResult<QVariant> PlistFromData(const QByteArray& data)
{
    if (data.isEmpty())
        return QVFailure(QStringLiteral("The property list is empty."));
    if (XBinaryPropertyList::LooksBinary(data))
        return XBinaryPropertyList::Read(data);
    if (static_cast<quint64>(data.size()) > std::numeric_limits<uint32_t>::max())
        return QVFailure(QStringLiteral("The property list is too large to read."));
    const QString problem = XMLPrecheck(data).Problem();
    if (!problem.isEmpty())
        return QVFailure(problem);
    plist_t root = nullptr;
    plist_from_xml(data.constData(), static_cast<uint32_t>(data.size()), &root);
    PlistPtr owner(root);
    if (!root)
        return QVFailure(QStringLiteral("The property list is malformed or truncated."));
    return NodeReader().Read(root);
}

namespace
{
QString TextForXML(const QString& text, qsizetype& replaced)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return XMLCanHold(c.unicode()); }))
        return text;
    QString result = text;
    for (QChar& c : result)
        if (!XMLCanHold(c.unicode()))
        {
            c = QChar::ReplacementCharacter;
            ++replaced;
        }
    return result;
}

QVariant ValueForXML(const QVariant& value, qsizetype& replaced)
{
    switch (value.typeId())
    {
        case QMetaType::QString:
            return TextForXML(*static_cast<const QString*>(value.constData()), replaced);
        case QMetaType::QStringList:
        {
            QStringList list = *static_cast<const QStringList*>(value.constData());
            for (QString& item : list)
                item = TextForXML(item, replaced);
            return list;
        }
        case QMetaType::QVariantList:
        {
            QVariantList list = *static_cast<const QVariantList*>(value.constData());
            for (QVariant& item : list)
                item = ValueForXML(item, replaced);
            return list;
        }
        case QMetaType::QVariantMap:
        {
            QVariantMap map;
            const auto& original = *static_cast<const QVariantMap*>(value.constData());
            for (auto it = original.constBegin(); it != original.constEnd(); ++it)
                map.insert(TextForXML(it.key(), replaced), ValueForXML(it.value(), replaced));
            return map;
        }
        default:
            return value;
    }
}
} // namespace

QVariant PlistWithTextsForXML(const QVariant& value, qsizetype* replaced)
{
    qsizetype count = 0;
    QVariant result = ValueForXML(value, count);
    if (replaced)
        *replaced = count;
    return result;
}

QVResult<QByteArray> PlistToData(const QVariant& value, PlistFormat format)
{
    if (format == PlistFormat::Binary)
        return XBinaryPropertyList::Write(value);
    QString message;
    NodeBuilder builder(&message);
    PlistPtr root(builder.Build(value));
    if (!root)
        return QVFailure(message.isEmpty() ? QStringLiteral("The value cannot be written as a property list.")
                                           : message);
    char* buffer = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &buffer, &length);
    std::unique_ptr<char, BufferDeleter<plist_to_xml_free>> owner(buffer);
    if (!buffer)
        return QVFailure(QStringLiteral("The property list could not be serialised."));
    QByteArray xml(buffer, static_cast<qsizetype>(length));
    // The library writes a carriage return raw, which XML readers turn into a line feed; the
    // library's own layout uses none, so every one here is a text's own.
    if (xml.contains('\r'))
        xml.replace("\r", "&#13;");
    return xml;
}

namespace
{

// Follows the library's XML layout: a header, one element per line indented by tabs, data as
// base64 lines narrower by a tab's eight columns per level (down to eight levels) and texts with
// &, < and > escaped, carriage returns as PlistToData writes them.
class XMLLength
{
public:
    bool Failed() const { return mFailed; }

    qsizetype Node(const QVariant& value, qsizetype depth)
    {
        const int type = value.typeId();
        switch (type)
        {
            case QMetaType::QVariantMap:
            {
                const auto& map = *static_cast<const QVariantMap*>(value.constData());
                if (map.isEmpty())
                    return Line(depth, "<dict/>");
                qsizetype length = Line(depth, "<dict>") + Line(depth, "</dict>");
                for (auto it = map.constBegin(); it != map.constEnd() && !mFailed; ++it)
                    length += Text(depth + 1, "<key></key>", it.key()) + Node(it.value(), depth + 1);
                return length;
            }
            case QMetaType::QVariantList:
                return Array(depth, *static_cast<const QVariantList*>(value.constData()),
                             [&](const QVariant& item) { return Node(item, depth + 1); });
            case QMetaType::QStringList:
                return Array(depth, *static_cast<const QStringList*>(value.constData()),
                             [&](const QString& item) { return Text(depth + 1, "<string></string>", item); });
            case QMetaType::QString:
                return Text(depth, "<string></string>", *static_cast<const QString*>(value.constData()));
            case QMetaType::Bool:
                return *static_cast<const bool*>(value.constData()) ? Line(depth, "<true/>") : Line(depth, "<false/>");
            case QMetaType::Double:
            case QMetaType::Float:
                return Line(depth, "<real></real>") + RealLength(RealValue(value));
            case QMetaType::QByteArray:
                return Data(depth, static_cast<const QByteArray*>(value.constData())->size());
            case QMetaType::QDateTime:
                if (!static_cast<const QDateTime*>(value.constData())->isValid())
                    return Fail();
                // The library's dates are whole seconds within 32 bits: always "YYYY-MM-DDTHH:MM:SSZ".
                return Line(depth, "<date></date>") + 20;
            default:
                break;
        }
        if (IsIntegerTypeId(type))
            return Line(depth, "<integer></integer>") + IntegerLength(IntegerValue(value));
        if (type == UIDTypeId())
            return Line(depth, "<dict>") + Line(depth, "</dict>") + Line(depth + 1, "<key>CF$UID</key>") +
                   Line(depth + 1, "<integer></integer>") +
                   IntegerLength(qint64(static_cast<const PlistUID*>(value.constData())->value));
        return Fail();
    }

private:
    template <typename List, typename ItemLength>
    static qsizetype Array(qsizetype depth, const List& list, ItemLength itemLength)
    {
        if (list.isEmpty())
            return Line(depth, "<array/>");
        qsizetype length = Line(depth, "<array>") + Line(depth, "</array>");
        for (const auto& item : list)
            length += itemLength(item);
        return length;
    }

    template <size_t N> static qsizetype Line(qsizetype depth, const char (&)[N])
    {
        return depth + qsizetype(N - 1) + 1;
    }

    template <size_t N> qsizetype Text(qsizetype depth, const char (&tags)[N], const QString& text)
    {
        qsizetype length = Line(depth, tags) + text.size();
        for (const QChar c : text)
        {
            const char16_t unit = c.unicode();
            if (unit == u'&' || unit == u'\r')
                length += 4;
            else if (unit == u'<' || unit == u'>')
                length += 3;
            else if (!XMLCanHold(unit))
                return Fail();
        }
        return length;
    }

    static qsizetype Data(qsizetype depth, qsizetype bytes)
    {
        const qsizetype indent = std::min<qsizetype>(depth, 8);
        const qsizetype width = 76 - 8 * indent;
        const qsizetype encoded = (bytes + 2) / 3 * 4;
        const qsizetype lines = (encoded + width - 1) / width;
        return Line(depth, "<data>") + Line(depth, "</data>") + encoded + lines * (indent + 1);
    }

    static qsizetype IntegerLength(qint64 value)
    {
        qsizetype length = value < 0 ? 2 : 1;
        for (uint64_t rest = value < 0 ? 0 - uint64_t(value) : uint64_t(value); rest >= 10; rest /= 10)
            ++length;
        return length;
    }

    static qsizetype RealLength(double value)
    {
        if (std::isnan(value))
            return 3; // "nan"
        if (std::isinf(value))
            return 9; // "+infinity" or "-infinity"
        if (value == 0)
            return 3; // "0.0", either sign
        // As "%.17g" writes it.
        char text[40];
        return qsizetype(std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr - text);
    }

    qsizetype Fail()
    {
        mFailed = true;
        return 0;
    }

    bool mFailed = false;
};

} // namespace

std::optional<qsizetype> PlistXMLTextLength(const QVariant& value)
{
    static constexpr char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                      "<plist version=\"1.0\">\n";
    static constexpr char kFooter[] = "</plist>\n";
    XMLLength counter;
    const qsizetype length = counter.Node(value, 0);
    if (counter.Failed())
        return std::nullopt;
    return qsizetype(sizeof kHeader - 1) + length + qsizetype(sizeof kFooter - 1);
}

QVResult<QVariant> PlistReadFile(const QString& path, qint64 maximumSize)
{
    QVResult<XRegularFile> file = XRegularFile::Open(path, O_RDONLY, XRegularFile::Links::Follow);
    if (!file)
        return QVFailure(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.error()));
    const QVResult<QByteArray> bytes = file->ReadAll(maximumSize);
    if (!bytes)
        return QVFailure(QStringLiteral("Cannot read \"%1\": %2").arg(path, bytes.error()));
    QVResult<QVariant> value = PlistFromData(*bytes);
    if (!value)
        return QVFailure(QStringLiteral("Cannot read \"%1\": %2").arg(path, value.error()));
    return value;
}

QVResult<void> PlistWriteFile(const QVariant& value, const QString& path, PlistFormat format, unsigned mode)
{
    const QVResult<QByteArray> bytes = PlistToData(value, format);
    if (!bytes)
        return QVFailure(QStringLiteral("Cannot write \"%1\": %2").arg(path, bytes.error()));

    // The temporary file lives in the destination's folder so that the rename is atomic.
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray finalPath = QFile::encodeName(info.absoluteFilePath());
    QByteArray temporary = folder + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
    ClearStaleTemporaries(folder);

    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return QVFailure(QStringLiteral("Cannot write \"%1\": %2").arg(path, ErrnoText(errno)));
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temporary.constData());
        return QVFailure(QStringLiteral("Cannot write \"%1\": %2").arg(path, ErrnoText(code)));
    };
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0)
        return fail(errno);
    if (!WriteAll(fd, bytes->constData(), static_cast<size_t>(bytes->size())))
        return fail(errno);
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0)
    {
        const int code = errno;
        ::unlink(temporary.constData());
        return QVFailure(QStringLiteral("Cannot write \"%1\": %2").arg(path, ErrnoText(code)));
    }
    if (::rename(temporary.constData(), finalPath.constData()) != 0)
    {
        const int code = errno;
        ::unlink(temporary.constData());
        return QVFailure(QStringLiteral("Cannot write \"%1\": %2").arg(path, ErrnoText(code)));
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}
