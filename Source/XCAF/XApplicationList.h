// Stand-in: the ordered application list of the system interfaces, with what application
// targeting needs.
#pragma once

#include <functional>
#include <vector>

#include <QVariantList>

#include "XCAF/XApplicationIdentifier.h"

class XApplicationList
{
public:
    // Replaces the list with the identities of an array; an element that is not a dictionary
    // is skipped with a log line. A value that is not an array leaves the list unchanged.
    void LoadFromPropertyList(const QVariant& propertyList);
    QVariantList CopyToPropertyList() const;

    // True when an entry names the concrete application `application`.
    bool ContainsExistingApplication(const XApplicationIdentifier& application) const;
    // True when any entry's application runs; stops at the first.
    bool AnyIsRunning() const;

    void DoForEveryValue(const std::function<void(const XApplicationIdentifier&)>& block) const;
    void RemoveAll() { mList.clear(); }
    void Append(XApplicationIdentifier identifier) { mList.push_back(std::move(identifier)); }
    size_t Count() const { return mList.size(); }
    bool IsEmpty() const { return mList.empty(); }

    bool operator==(const XApplicationList& other) const { return mList == other.mList; }

private:
    std::vector<XApplicationIdentifier> mList;
};
