#include "MFramework/XApplicationList.h"

#include <algorithm>

#include "MFramework/ApplicationNameKeys.h"

#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

void XApplicationList::LoadFromPropertyList(const QVariant& propertyList)
{
    std::optional<QVariantList> array = PlistArray(propertyList);
    if (!array)
        QVAssertFailed("apps && apps->IsCorrectTypeID()");
    if (!array)
        return;
    mList.clear();
    for (const QVariant& element : *array)
    {
        try
        {
            mList.emplace_back(element);
        }
        catch (const XException&)
        {
            QVLog("always", "XApplicationList::LoadFromPropertyList exception");
        }
    }
}

QVariantList XApplicationList::CopyToPropertyList() const
{
    QVariantList array;
    array.reserve(qsizetype(mList.size()));
    for (const XApplicationIdentifier& identifier : mList)
        array.append(identifier.CopyToPropertyList());
    return array;
}

bool XApplicationList::ContainsExistingApplication(const XApplicationIdentifier& application) const
{
    XApplicationIdentifier concrete = application;
    concrete.SetMatchType(kApplicationIdentifierMatchDefault);
    for (const XApplicationIdentifier& entry : mList)
        if (entry.MatchesExistingApplication(concrete))
            return true;
    return false;
}

bool XApplicationList::ContainsRunningApplication(const QVRRunningApplication& application) const
{
    return ContainsExistingApplication(XApplicationIdentifier(application));
}

void XApplicationList::Sort(
    const std::function<bool(const XApplicationIdentifier&, const XApplicationIdentifier&)>& less)
{
    std::sort(mList.begin(), mList.end(), less);
}

void XApplicationList::SortAlphabetically()
{
    // The order depends on the names alone: a list of the same names in the same order as the
    // last one sorted (the launcher's applications at every showing) takes that order again.
    thread_local std::vector<QString> lastNames;
    thread_local std::vector<size_t> lastOrder;
    const bool same = lastNames.size() == mList.size() &&
                      std::equal(mList.begin(), mList.end(), lastNames.begin(),
                                 [](const XApplicationIdentifier& entry, const QString& name)
                                 { return entry.GetName() == name; });
    if (!same)
    {
        std::vector<size_t> order(mList.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        if (ApplicationNameSortKeysCompareAsNames())
        {
            // By each name's collation key, made once (and kept between sorts), rather than
            // collating two names at every comparison.
            std::vector<QCollatorSortKey> keys;
            keys.reserve(mList.size());
            for (const XApplicationIdentifier& entry : mList)
                keys.push_back(ApplicationNameSortKey(entry.GetName()));
            std::stable_sort(order.begin(), order.end(),
                             [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
        }
        else
            std::stable_sort(order.begin(), order.end(),
                             [this](size_t a, size_t b)
                             { return XApplicationIdentifier::CompareAlphabetically(mList[a], mList[b]) < 0; });
        lastNames.clear();
        lastNames.reserve(mList.size());
        for (const XApplicationIdentifier& entry : mList)
            lastNames.push_back(entry.GetName());
        lastOrder = std::move(order);
    }
    std::vector<XApplicationIdentifier> sorted;
    sorted.reserve(mList.size());
    for (const size_t i : lastOrder)
        sorted.push_back(std::move(mList[i]));
    mList = std::move(sorted);
}

bool XApplicationList::AnyIsRunning() const
{
    for (const XApplicationIdentifier& entry : mList)
        if (entry.IsRunning())
            return true;
    return false;
}

void XApplicationList::DoForEveryValue(const std::function<void(const XApplicationIdentifier&)>& block) const
{
    for (const XApplicationIdentifier& entry : mList)
        block(entry);
}
