#include "XCAF/XApplicationList.h"

#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

void XApplicationList::LoadFromPropertyList(const QVariant& propertyList)
{
    std::optional<QVariantList> array = PlistArray(propertyList);
    QVAssertMessage(array, "array");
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
    for (const XApplicationIdentifier& entry : mList)
        if (entry.MatchesExistingApplication(application))
            return true;
    return false;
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
