#include "Utility/Collections/QVCollectionExtension.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace
{

// Which levels the platform made mutable makes no difference with value containers.
QVariant CopyValue(const QVariant& value)
{
    return value;
}

} // namespace

namespace qvr
{

namespace
{
std::mutex& StrongReferencesMutex()
{
    static auto* mutex = new std::mutex();
    return *mutex;
}
// Never destroyed: objects may unregister from other threads while the process exits.
std::vector<std::shared_ptr<XObject>>& StrongReferences()
{
    static auto* references = new std::vector<std::shared_ptr<XObject>>();
    return *references;
}
} // namespace

void addStrongReference(const std::shared_ptr<XObject>& object)
{
    if (!object)
        return;
    std::lock_guard lock(StrongReferencesMutex());
    auto& references = StrongReferences();
    const bool present = std::find(references.begin(), references.end(), object) != references.end();
    if (present)
    {
        QVAssertFailed("![gStrongReferences() containsObject:self]");
        return;
    }
    references.push_back(object);
}

void removeStrongReference(const XObject* object)
{
    std::shared_ptr<XObject> released; // freed after the lock is dropped
    {
        std::lock_guard lock(StrongReferencesMutex());
        auto& references = StrongReferences();
        const auto it = std::find_if(references.begin(), references.end(),
                                     [&](const std::shared_ptr<XObject>& held) { return held.get() == object; });
        if (it == references.end())
            return;
        released = std::move(*it);
        references.erase(it);
    }
}

std::vector<std::shared_ptr<XObject>> StrongReferencesSnapshot()
{
    std::lock_guard lock(StrongReferencesMutex());
    return StrongReferences();
}

void safeAppendNonEmptyString(QVariantList& list, const QVariant& value)
{
    if (!IsEmpty(value))
        list.append(value);
}

bool getBooleanForKey(const QVariantMap& dictionary, const QString& key, bool defaultValue)
{
    QVAssert(!key.isNull());
    const QVariant value = dictionary.value(key);
    if (const auto flag = PlistBool(value))
        return *flag;
    if (const auto integer = PlistInteger(value))
        return *integer != 0;
    if (const auto real = PlistReal(value))
        return *real != 0.0;
    return defaultValue;
}

qint64 getIntegerForKey(const QVariantMap& dictionary, const QString& key, qint64 defaultValue)
{
    QVAssert(!key.isNull());
    const QVariant value = dictionary.value(key);
    if (const auto integer = PlistInteger(value))
        return *integer;
    if (const auto flag = PlistBool(value))
        return *flag ? 1 : 0;
    if (const auto real = PlistReal(value))
    {
        if (!std::isfinite(*real))
            return defaultValue;
        // Clamp rather than overflow, as the platform's conversion saturates.
        if (*real >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (*real <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(*real);
    }
    return defaultValue;
}

QString getStringForKey(const QVariantMap& dictionary, const QString& key, const QString& defaultValue)
{
    QVAssert(!key.isNull());
    return PlistString(dictionary.value(key)).value_or(defaultValue);
}

bool writeToBinaryFile(const QVariantMap& dictionary, const QString& path)
{
    return PlistWriteFile(dictionary, path, PlistFormat::Binary, 0644).ok();
}

QString toXMLString(const QVariantMap& dictionary)
{
    const auto bytes = PlistToData(dictionary, PlistFormat::XML);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

QString toXMLString(const QVariantList& list)
{
    const auto bytes = PlistToData(list, PlistFormat::XML);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

std::optional<QVariantMap> dictionaryFromXMLString(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const auto value = PlistFromData(text->toUtf8());
    return value ? PlistDictionary(*value) : std::nullopt;
}

std::optional<QVariantList> arrayFromXMLString(const QString& text)
{
    const auto value = PlistFromData(text.toUtf8());
    if (!value || value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return PlistArray(*value);
}

QVariantMap copyDeepMutable(const QVariantMap& dictionary)
{
    QVariantMap copy = dictionary;
    for (auto it = copy.begin(); it != copy.end(); ++it)
        it.value() = CopyValue(it.value());
    return copy;
}

QVariantList copyDeepMutable(const QVariantList& list)
{
    QVariantList copy;
    copy.reserve(list.size());
    for (const QVariant& value : list)
        copy.append(CopyValue(value));
    return copy;
}

QVariantMap copyMutableDeep(const QVariantMap& dictionary)
{
    return copyDeepMutable(dictionary);
}

QVariantList copyMutableDeep(const QVariantList& list)
{
    return copyDeepMutable(list);
}

QVariantMap copyDeep(const QVariantMap& dictionary)
{
    return copyDeepMutable(dictionary);
}

QVariantList copyDeep(const QVariantList& list)
{
    return copyDeepMutable(list);
}

std::optional<QVariant> propertyListWithContentsOfFile(const QString& path)
{
    const auto value = PlistReadFile(path);
    if (value && (PlistIsDictionary(*value) || value->typeId() == QMetaType::QVariantList))
        return *value;
    return std::nullopt;
}

} // namespace qvr

namespace DictionaryExtensions
{

int GetEnumeratedValue(const std::optional<QString>& name, const char* const* table, int defaultIndex)
{
    QVAssert(name.has_value());
    if (!name || !table)
        return defaultIndex;
    for (int i = 0; table[i]; ++i)
        if (*name == QLatin1String(table[i]))
            return i;
    return defaultIndex;
}

} // namespace DictionaryExtensions

bool IsNSDictionary(const QVariant& value)
{
    return PlistIsDictionary(value);
}

bool IsNSNumber(const QVariant& value)
{
    return PlistIsNumber(value, true);
}

QVariant NonNullNumber(const QVariant& number)
{
    return number.isValid() && !IsNullMarker(number) ? number : QVariant(qint64(0));
}

bool NumberIsBoolean(const QVariant& number)
{
    return PlistIsBool(number);
}
