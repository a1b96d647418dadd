#include "XCAF/XPropertyList.h"

#include <cerrno>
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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QXmlStreamReader>

#include <plist/plist.h>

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

// Converts one parsed tree. Keys and short texts repeat throughout real files (every action
// has the same dozen keys), so each distinct one is made once per tree and shared: the
// allocations saved are most of the conversion's cost.
class NodeReader
{
public:
    explicit NodeReader(bool fromXML) : mFromXML(fromXML) {}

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
        if (mFromXML && IsXMLUID(node, &uid))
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

    bool mFromXML;
    // A deque: the index's views point into its strings, which must not move.
    std::deque<SharedText> mTexts;
    std::unordered_map<std::string_view, int, ViewHash> mTextIndex;
    int mFirstKey = kNoKey;
};

// ---- Checking input before the library sees it ----

// Containers nested deeper than this are refused: the library (and the conversion here) walks
// them recursively, and a hostile file could otherwise exhaust the stack.
constexpr unsigned kMaxNesting = 1024;

// The library aborts the whole process (an assertion) when it hands out a dictionary key that
// holds a NUL character, which a binary file can encode; it recurses without limit into nested
// containers; and it expands a container referenced from many places once per reference, so a
// few hundred bytes can describe billions of values. This pass walks the object graph once
// and refuses such files. Anything else it cannot make sense of is left for the library to
// refuse.
class BinaryPrecheck
{
public:
    BinaryPrecheck(const char* bytes, size_t length)
        : mBytes(reinterpret_cast<const uint8_t*>(bytes)), mLength(length)
    {
    }

    // Empty when the library may be given the bytes.
    QString Problem()
    {
        constexpr size_t kHeader = 8, kTrailer = 32;
        if (mLength < kHeader + kTrailer)
            return QString();
        const uint8_t* trailer = mBytes + mLength - kTrailer;
        mOffsetSize = trailer[6];
        mRefSize = trailer[7];
        const uint64_t objects = ReadBigEndian(trailer + 8, 8);
        const uint64_t top = ReadBigEndian(trailer + 16, 8);
        const uint64_t tableOffset = ReadBigEndian(trailer + 24, 8);
        if (mOffsetSize < 1 || mOffsetSize > 8 || mRefSize < 1 || mRefSize > 8)
            return QString();
        if (tableOffset >= mLength || objects > (mLength - tableOffset) / mOffsetSize || top >= objects)
            return QString();
        mTable = mBytes + tableOffset;
        mObjects = objects;
        return Walk(top);
    }

private:
    struct Frame
    {
        uint64_t object;
        uint64_t refs;   // offset of the first reference
        uint64_t count;  // references in all
        uint64_t keys;   // the first `keys` references are dictionary keys
        uint64_t next = 0;
    };

    QString Walk(uint64_t top)
    {
        static const QString kMalformed = QStringLiteral("The property list is malformed or truncated.");
        // Each reference makes one value in the result.
        const uint64_t maxValues = 4 * uint64_t(mLength) + 65536;
        mState.assign(mObjects, 0);
        mValues.assign(mObjects, 0);
        mDepth.assign(mObjects, 0);
        mKeySafe.assign(mObjects, false);
        std::vector<Frame> stack;
        if (!Enter(top, &stack))
            return kMalformed;
        while (!stack.empty())
        {
            Frame& frame = stack.back();
            if (frame.next < frame.count)
            {
                const uint64_t index = frame.next++;
                const uint64_t child = ReadBigEndian(mBytes + frame.refs + index * mRefSize, mRefSize);
                if (child >= mObjects)
                    return kMalformed;
                if (index < frame.keys)
                {
                    switch (CheckKey(child))
                    {
                        case KeyCheck::Safe:
                            break;
                        case KeyCheck::HasNUL:
                            return QStringLiteral(
                                "The property list is malformed: a dictionary key contains a NUL character.");
                        case KeyCheck::NotText:
                            return kMalformed;
                    }
                    continue;
                }
                if (mState[child] == 1)
                    return kMalformed; // a container inside itself
                if (mState[child] == 0)
                {
                    if (stack.size() >= kMaxNesting)
                        return QStringLiteral("The property list nests containers too deeply.");
                    if (!Enter(child, &stack))
                        return kMalformed;
                    if (mState[child] == 1)
                        continue; // a container: its frame is now on top
                }
                continue;
            }
            // All children are done: total the values below this container.
            uint64_t values = 1 + frame.keys;
            unsigned depth = 0;
            for (uint64_t i = frame.keys; i < frame.count; ++i)
            {
                const uint64_t child = ReadBigEndian(mBytes + frame.refs + i * mRefSize, mRefSize);
                values += mValues[child];
                depth = std::max(depth, mDepth[child]);
                if (values > maxValues)
                    return QStringLiteral("The property list repeats its contents too often to be read.");
            }
            if (depth + 1 > kMaxNesting)
                return QStringLiteral("The property list nests containers too deeply.");
            mValues[frame.object] = values;
            mDepth[frame.object] = depth + 1;
            mState[frame.object] = 2;
            stack.pop_back();
        }
        return QString();
    }

    // Pushes a frame for a container; marks anything else done as a single value.
    bool Enter(uint64_t object, std::vector<Frame>* stack)
    {
        const uint64_t offset = ObjectOffset(object);
        if (offset >= mLength)
            return false;
        const uint8_t kind = mBytes[offset] & 0xF0;
        if (kind != 0xA0 && kind != 0xC0 && kind != 0xD0)
        {
            mState[object] = 2;
            mValues[object] = 1;
            mDepth[object] = 0;
            return true;
        }
        uint64_t count = 0;
        uint64_t start = 0;
        if (!ReadCount(offset, &count, &start))
            return false;
        const uint64_t refs = kind == 0xD0 ? 2 * count : count;
        if (count > mLength || start > mLength || refs > (mLength - start) / mRefSize)
            return false;
        mState[object] = 1;
        stack->push_back(Frame{object, start, refs, kind == 0xD0 ? count : 0});
        return true;
    }

    static uint64_t ReadBigEndian(const uint8_t* p, unsigned size)
    {
        uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i)
            value = (value << 8) | p[i];
        return value;
    }

    uint64_t ObjectOffset(uint64_t index) const { return ReadBigEndian(mTable + index * mOffsetSize, mOffsetSize); }

    // The element count of the object at `offset` and where its contents start.
    bool ReadCount(uint64_t offset, uint64_t* count, uint64_t* start) const
    {
        const uint8_t low = mBytes[offset] & 0x0F;
        if (low != 0x0F)
        {
            *count = low;
            *start = offset + 1;
            return true;
        }
        if (offset + 2 > mLength)
            return false;
        const uint8_t intMarker = mBytes[offset + 1];
        if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3)
            return false;
        const unsigned size = 1u << (intMarker & 0x0F);
        if (offset + 2 + size > mLength)
            return false;
        *count = ReadBigEndian(mBytes + offset + 2, size);
        *start = offset + 2 + size;
        return true;
    }

    enum class KeyCheck
    {
        Safe,
        HasNUL,
        NotText,
    };

    // Keys are checked once each; a key shared by many dictionaries is common.
    KeyCheck CheckKey(uint64_t object)
    {
        if (mKeySafe[object])
            return KeyCheck::Safe;
        const uint64_t offset = ObjectOffset(object);
        if (offset >= mLength)
            return KeyCheck::NotText;
        const uint8_t kind = mBytes[offset] & 0xF0;
        if (kind != 0x50 && kind != 0x60 && kind != 0x70)
            return KeyCheck::NotText;
        uint64_t count = 0;
        uint64_t start = 0;
        if (!ReadCount(offset, &count, &start) || start > mLength)
            return KeyCheck::NotText;
        const uint64_t unit = kind == 0x60 ? 2 : 1;
        if (count > (mLength - start) / unit)
            return KeyCheck::NotText;
        const uint8_t* text = mBytes + start;
        if (unit == 1 && std::memchr(text, 0, count))
            return KeyCheck::HasNUL;
        if (unit == 2)
            for (uint64_t i = 0; i < count; ++i)
                if (text[2 * i] == 0 && text[2 * i + 1] == 0)
                    return KeyCheck::HasNUL;
        mKeySafe[object] = true;
        return KeyCheck::Safe;
    }

    const uint8_t* mBytes;
    size_t mLength;
    const uint8_t* mTable = nullptr;
    uint64_t mObjects = 0;
    unsigned mOffsetSize = 0;
    unsigned mRefSize = 0;
    std::vector<uint8_t> mState; // 0 not seen, 1 being walked, 2 done
    std::vector<uint64_t> mValues;
    std::vector<unsigned> mDepth;
    std::vector<bool> mKeySafe;
};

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
            if (mFrames.size() >= kMaxNesting)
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

    // The library keeps texts as C strings, so a NUL character would silently cut the text.
    QByteArray Utf8(const QString& text)
    {
        if (text.contains(QChar(u'\0')))
        {
            Fail(QStringLiteral("A property-list text cannot contain a NUL character."));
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

// Each buffer that libplist hands back is freed by its own function.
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
    if (static_cast<quint64>(data.size()) > std::numeric_limits<uint32_t>::max())
        return QVFailure(QStringLiteral("The property list is too large to read."));
    plist_t root = nullptr;
    const auto length = static_cast<uint32_t>(data.size());
    const bool binary = plist_is_binary(data.constData(), length);
    if (binary)
    {
        const QString problem = BinaryPrecheck(data.constData(), length).Problem();
        if (!problem.isEmpty())
            return QVFailure(problem);
        plist_from_bin(data.constData(), length, &root);
    }
    else
    {
        const QString problem = XMLPrecheck(data).Problem();
        if (!problem.isEmpty())
            return QVFailure(problem);
        plist_from_xml(data.constData(), length, &root);
    }
    PlistPtr owner(root);
    if (!root)
        return QVFailure(QStringLiteral("The property list is malformed or truncated."));
    return NodeReader(!binary).Read(root);
}

QVResult<QByteArray> PlistToData(const QVariant& value, PlistFormat format)
{
    QString message;
    NodeBuilder builder(&message);
    PlistPtr root(builder.Build(value));
    if (!root)
        return QVFailure(message.isEmpty() ? QStringLiteral("The value cannot be written as a property list.")
                                           : message);
    char* buffer = nullptr;
    uint32_t length = 0;
    if (format == PlistFormat::XML)
    {
        plist_to_xml(root.get(), &buffer, &length);
        std::unique_ptr<char, BufferDeleter<plist_to_xml_free>> owner(buffer);
        if (!buffer)
            return QVFailure(QStringLiteral("The property list could not be serialised."));
        return QByteArray(buffer, static_cast<qsizetype>(length));
    }
    plist_to_bin(root.get(), &buffer, &length);
    std::unique_ptr<char, BufferDeleter<plist_to_bin_free>> owner(buffer);
    if (!buffer)
        return QVFailure(QStringLiteral("The property list could not be serialised."));
    return QByteArray(buffer, static_cast<qsizetype>(length));
}

QVResult<QVariant> PlistReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QVFailure(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QVFailure(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    QVResult<QVariant> value = PlistFromData(bytes);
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
