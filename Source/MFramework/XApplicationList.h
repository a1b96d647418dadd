// An ordered list of application identities with its saved form (an array of identity
// dictionaries). Its main question: is a concrete application in the list, under each entry's
// match type. Indexes are not range-tested; callers pass valid ones.
#pragma once

#include <functional>
#include <vector>

#include <QVariantList>

#include "MFramework/XApplicationIdentifier.h"

class XApplicationList
{
public:
    XApplicationList() = default;
    XApplicationList(const XApplicationList&) = default;
    XApplicationList& operator=(const XApplicationList&) = default;
    XApplicationList(XApplicationList&&) = default;
    XApplicationList& operator=(XApplicationList&&) = default;
    virtual ~XApplicationList() = default;

    virtual void Empty() { mList.clear(); }
    virtual void AppendValue(const XApplicationIdentifier& identifier) { mList.push_back(identifier); }
    virtual void AppendValue(XApplicationIdentifier&& identifier) { mList.push_back(std::move(identifier)); }
    virtual void RemoveValueAtIndex(long index) { mList.erase(mList.begin() + index); }
    virtual void SetValueAtIndex(long index, const XApplicationIdentifier& identifier)
    {
        mList[size_t(index)] = identifier;
    }
    virtual void SetValueAtIndex(long index, XApplicationIdentifier&& identifier)
    {
        mList[size_t(index)] = std::move(identifier);
    }
    // Unstable.
    virtual void
    Sort(const std::function<bool(const XApplicationIdentifier&, const XApplicationIdentifier&)>& less);
    virtual void DoForEveryValue(const std::function<void(const XApplicationIdentifier&)>& block) const;
    virtual void SortAlphabetically();

    // Replaces the list with the identities of an array; an element that is not a dictionary
    // is skipped with a log line. A value that is not an array leaves the list unchanged.
    void LoadFromPropertyList(const QVariant& propertyList);
    QVariantList CopyToPropertyList() const;

    // True when an entry names the concrete application `application` (its match type is
    // taken as Default).
    bool ContainsExistingApplication(const XApplicationIdentifier& application) const;
    bool ContainsRunningApplication(const QVRRunningApplication& application) const;
    // True when any entry's application runs; stops at the first.
    bool AnyIsRunning() const;

    void RemoveAll() { Empty(); }
    void Append(XApplicationIdentifier identifier) { AppendValue(std::move(identifier)); }
    size_t Count() const { return mList.size(); }
    bool IsEmpty() const { return mList.empty(); }
    const XApplicationIdentifier& At(size_t index) const { return mList[index]; }

    // Same length and equal entries in the same order, match types included.
    bool operator==(const XApplicationList& other) const { return mList == other.mList; }

private:
    std::vector<XApplicationIdentifier> mList;
};
