#include "MFramework/XApplicationList.h"

#include <algorithm>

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
    Sort([](const XApplicationIdentifier& a, const XApplicationIdentifier& b)
         { return XApplicationIdentifier::CompareAlphabetically(a, b) < 0; });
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
