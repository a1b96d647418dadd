// Collection and object extensions: mapping, selecting and folding lists and sets with
// callbacks, typed reads from property-list dictionaries with defaults, property-list text
// round trips, deep copies, and delayed calls that never keep their object alive.
//
// Containers are Qt's value types, so the results are new containers and every copy is
// independent of its source.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <set>
#include <typeinfo>
#include <vector>

#include "Platform/Clock.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Platform/XDispatchQueue.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace qvr
{
namespace detail
{
// What the list and the set forms share, member by member in the container's order.
template <typename C, typename F>
C Selecting(const C& from, F&& keep)
{
    C result;
    for (const auto& member : from)
        if (keep(member))
            result.insert(result.end(), member);
    return result;
}

template <typename C, typename F>
std::optional<typename C::value_type> FirstSelecting(const C& from, F&& keep)
{
    for (const auto& member : from)
        if (keep(member))
            return member;
    return std::nullopt;
}

template <typename C, typename A, typename F>
A Reducing(const C& from, A initial, F&& callback)
{
    for (const auto& member : from)
        initial = callback(std::move(initial), member);
    return initial;
}
} // namespace detail

// ---- Lists ----

// Results left out when the callback gives nullopt.
template <typename T, typename F>
auto arrayByMapingWithBlockWithIndex(const QList<T>& list, F&& callback)
{
    using R = typename std::invoke_result_t<F, qsizetype, const T&>::value_type;
    QList<R> result;
    result.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        if (auto mapped = callback(i, list[i]))
            result.append(std::move(*mapped));
    return result;
}

template <typename T, typename F>
auto arrayByMapingWithBlock(const QList<T>& list, F&& callback)
{
    using R = typename std::invoke_result_t<F, const T&>::value_type;
    QList<R> result;
    result.reserve(list.size());
    for (const T& element : list)
        if (auto mapped = callback(element))
            result.append(std::move(*mapped));
    return result;
}

// The concatenation of the lists the callback gives.
template <typename T, typename F>
auto arrayByMapingWithBlockToArray(const QList<T>& list, F&& callback)
{
    using L = typename std::invoke_result_t<F, const T&>::value_type;
    L result;
    for (const T& element : list)
        if (auto mapped = callback(element))
            result.append(*mapped);
    return result;
}

template <typename T, typename F>
QList<T> arrayBySelectingWithBlock(const QList<T>& list, F&& callback)
{
    return detail::Selecting(list, std::forward<F>(callback));
}

template <typename T, typename F>
std::optional<T> firstBySelectingWithBlock(const QList<T>& list, F&& callback)
{
    return detail::FirstSelecting(list, std::forward<F>(callback));
}

// Starts with the first element and offers each later one: best = callback(best, element).
template <typename T, typename F>
std::optional<T> bestByComparingWithBlock(const QList<T>& list, F&& callback)
{
    if (list.isEmpty())
        return std::nullopt;
    T best = list.first();
    for (qsizetype i = 1; i < list.size(); ++i)
        best = callback(best, list[i]);
    return best;
}

template <typename T, typename A, typename F>
A reduceWithBlock(const QList<T>& list, A initial, F&& callback)
{
    return detail::Reducing(list, std::move(initial), std::forward<F>(callback));
}

template <typename T, typename F>
void doWithBlock(const QList<T>& list, F&& callback)
{
    for (const T& element : list)
        callback(element);
}

// An index beyond the end gives all elements.
template <typename T>
QList<T> arrayByRemovingObjectAtIndex(const QList<T>& list, qsizetype index)
{
    QList<T> result = list;
    if (index >= 0 && index < result.size())
        result.removeAt(index);
    return result;
}

template <typename T>
QList<T> reversedArray(const QList<T>& list)
{
    return QList<T>(list.crbegin(), list.crend());
}

// Every element of `other` is among the list's; true for an empty `other`.
template <typename T>
bool containsArray(const QList<T>& list, const QList<T>& other)
{
    for (const T& element : other)
        if (!list.contains(element))
            return false;
    return true;
}

template <typename T>
bool intersectsArray(const QList<T>& list, const QList<T>& other)
{
    for (const T& element : other)
        if (list.contains(element))
            return true;
    return false;
}

// Appends unless the value is nil, the null marker, or has length or count 0.
void safeAppendNonEmptyString(QVariantList& list, const QVariant& value);

// Removes in place every element the callback selects; it sees each element once.
template <typename T, typename F>
void removeObjectsMatchedByBlock(QList<T>& list, F&& callback)
{
    qsizetype index = 0;
    while (index < list.size())
    {
        if (callback(list[index]))
            list.removeAt(index);
        else
            ++index;
    }
}

template <typename T>
void reverse(QList<T>& list)
{
    const qsizetype count = list.size();
    for (qsizetype i = 0; i < count - 1 - i; ++i)
        list.swapItemsAt(i, count - 1 - i);
}

// ---- Sets ----

template <typename T>
QSet<T> minusSet(const QSet<T>& set, const QSet<T>& other)
{
    QSet<T> result = set;
    result.subtract(other);
    return result;
}

template <typename T>
QSet<T> setByRemovingObject(const QSet<T>& set, const T& object)
{
    QSet<T> result = set;
    result.remove(object);
    return result;
}

template <typename T, typename F>
void doWithBlock(const QSet<T>& set, F&& callback)
{
    for (const T& member : set)
        callback(member);
}

template <typename T, typename F>
auto setByMapingWithBlock(const QSet<T>& set, F&& callback)
{
    using R = typename std::invoke_result_t<F, const T&>::value_type;
    QSet<R> result;
    for (const T& member : set)
        if (auto mapped = callback(member))
            result.insert(std::move(*mapped));
    return result;
}

template <typename T, typename F>
QSet<T> setBySelectingWithBlock(const QSet<T>& set, F&& callback)
{
    return detail::Selecting(set, std::forward<F>(callback));
}

template <typename T, typename F>
std::optional<T> firstBySelectingWithBlock(const QSet<T>& set, F&& callback)
{
    return detail::FirstSelecting(set, std::forward<F>(callback));
}

// Starts with any member and offers every member that is not equal to the current best.
template <typename T, typename F>
std::optional<T> bestByComparingWithBlock(const QSet<T>& set, F&& callback)
{
    if (set.isEmpty())
        return std::nullopt;
    T best = *set.constBegin();
    for (const T& member : set)
        if (!(member == best))
            best = callback(best, member);
    return best;
}

template <typename T, typename A, typename F>
A reduceWithBlock(const QSet<T>& set, A initial, F&& callback)
{
    return detail::Reducing(set, std::move(initial), std::forward<F>(callback));
}

template <typename T>
std::optional<T> removeAnyObject(QSet<T>& set)
{
    if (set.isEmpty())
        return std::nullopt;
    auto it = set.begin();
    T member = *it;
    set.erase(it);
    return member;
}

// ---- Dictionaries ----

// The value's truth when it is a number (booleans included); else the default.
bool getBooleanForKey(const QVariantMap& dictionary, const QString& key, bool defaultValue);
// The value's integer when it is a number (a real is truncated); else the default.
qint64 getIntegerForKey(const QVariantMap& dictionary, const QString& key, qint64 defaultValue);
// The value when it is a text; else the default.
QString getStringForKey(const QVariantMap& dictionary, const QString& key, const QString& defaultValue);

// Binary property list, written atomically.
bool writeToBinaryFile(const QVariantMap& dictionary, const QString& path);

// XML property-list text (UTF-8); an empty text when the value cannot be written.
QString toXMLString(const QVariantMap& dictionary);
QString toXMLString(const QVariantList& list);
// The text parsed as a property list (any format), when it is of the asked kind.
std::optional<QVariantMap> dictionaryFromXMLString(const std::optional<QString>& text);
std::optional<QVariantList> arrayFromXMLString(const QString& text);

template <typename F>
void removeKeysMatchedByBlock(QVariantMap& dictionary, F&& callback)
{
    QStringList doomed;
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it)
        if (callback(it.key()))
            doomed.append(it.key());
    for (const QString& key : doomed)
        dictionary.remove(key);
}

// ---- Deep copies ----
// The three forms of the platform differ only in which levels come back mutable; values
// here are always mutable copies, so each gives a copy that shares nothing observable with
// its source.
QVariantMap copyDeepMutable(const QVariantMap& dictionary);
QVariantList copyDeepMutable(const QVariantList& list);
QVariantMap copyMutableDeep(const QVariantMap& dictionary);
QVariantList copyMutableDeep(const QVariantList& list);
QVariantMap copyDeep(const QVariantMap& dictionary);
QVariantList copyDeep(const QVariantList& list);

// ---- Property-list files ----

// The file read as a dictionary; failing that, as an array; nullopt when neither.
std::optional<QVariant> propertyListWithContentsOfFile(const QString& path);

// ---- Delayed calls that never keep their object alive ----

// After `seconds`, on `queue`, calls `callback` with the object if it still exists.
template <typename T>
void performWeakBlockOnQueue(const std::shared_ptr<T>& object, XDispatchQueue& queue, double seconds,
                             std::function<void(const std::shared_ptr<T>&)> callback)
{
    std::weak_ptr<T> weak = object;
    queue.After(seconds, [weak = std::move(weak), callback = std::move(callback)] {
        if (auto strong = weak.lock())
            callback(strong);
    });
}

// The same on the main thread. Main thread only.
template <typename T>
void performWeakBlockOnMainQueueAfterDelay(const std::shared_ptr<T>& object, double seconds,
                                           std::function<void(const std::shared_ptr<T>&)> callback)
{
    std::weak_ptr<T> weak = object;
    Platform::Clock::Get().After(seconds, [weak = std::move(weak), callback = std::move(callback)] {
        if (auto strong = weak.lock())
            callback(strong);
    });
}

// Coalesced delayed calls keyed by name: at most one pending call per object and name,
// re-timed by each new request. Main thread only.
template <typename T>
void performCoalesced(const std::shared_ptr<T>& object, const QString& name, double seconds,
                      std::function<void(const std::shared_ptr<T>&)> callback)
{
    PerformCoalesced::Perform(object, name, seconds, std::move(callback));
}

template <typename T>
void cancelPerformCoalesced(const std::shared_ptr<T>& object, const QString& name)
{
    PerformCoalesced::Cancel(object, name);
}

// ---- Weak containers ----

// Weak references to the list's elements, in order.
template <typename T>
std::vector<std::weak_ptr<T>> weakObjectsPointerArray(const QList<std::shared_ptr<T>>& list)
{
    return std::vector<std::weak_ptr<T>>(list.cbegin(), list.cend());
}

// A set of weak references to the list's elements (by object identity).
template <typename T>
std::set<std::weak_ptr<T>, std::owner_less<std::weak_ptr<T>>> weakHashTableFromArray(const QList<std::shared_ptr<T>>& list)
{
    return std::set<std::weak_ptr<T>, std::owner_less<std::weak_ptr<T>>>(list.cbegin(), list.cend());
}

// ---- Keeping objects alive while they work ----
// A process-wide registry for objects that nothing else owns while they work (one running a
// child process until it finishes). Any thread may use it.

// Registering an object twice is a caller error and leaves one entry.
void addStrongReference(const std::shared_ptr<XObject>& object);
// Nothing when absent; the object may then be freed.
void removeStrongReference(const XObject* object);
std::vector<std::shared_ptr<XObject>> StrongReferencesSnapshot();

// The registered objects of class T or a subclass.
template <typename T>
std::vector<std::shared_ptr<T>> strongReferencesWithClass()
{
    std::vector<std::shared_ptr<T>> result;
    for (const auto& object : StrongReferencesSnapshot())
        if (auto typed = std::dynamic_pointer_cast<T>(object))
            result.push_back(std::move(typed));
    return result;
}

template <typename T>
std::shared_ptr<T> strongReferenceWithClass()
{
    for (const auto& object : StrongReferencesSnapshot())
        if (auto typed = std::dynamic_pointer_cast<T>(object))
            return typed;
    return nullptr;
}

} // namespace qvr

namespace DictionaryExtensions
{
// The index of the first entry of `table` (ended by a nullptr entry) equal to `name`
// (exactly); else `defaultIndex`. A nil name is a caller error.
int GetEnumeratedValue(const std::optional<QString>& name, const char* const* table, int defaultIndex);
} // namespace DictionaryExtensions

bool IsNSDictionary(const QVariant& value);
// Any number, booleans included.
bool IsNSNumber(const QVariant& value);
// The number, or 0 for nil.
QVariant NonNullNumber(const QVariant& number);
// A boolean read from a property list or made from bool; an integer 1 is not one.
bool NumberIsBoolean(const QVariant& number);
