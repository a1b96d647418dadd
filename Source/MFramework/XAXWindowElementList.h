// The windows of one application, in the application's order. Index access is zero-based and
// unchecked: callers keep to Count().
#pragma once

#include <vector>

#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXWindowElement.h"

class XAXWindowElementList
{
public:
    // An empty application gives an empty list. No element here is a sheet, so the list is
    // AXWindows, or the front window alone when AXWindows is empty.
    explicit XAXWindowElementList(const XAXApplicationElement& application);
    virtual ~XAXWindowElementList() = default;

    qint64 Count() const { return qint64(mWindows.size()); }
    virtual const XAXWindowElement& GetValueAtIndex(const qint64& index) const { return mWindows[size_t(index)]; }
    virtual XAXWindowElement& GetValueAtIndex(const qint64& index) { return mWindows[size_t(index)]; }
    virtual void RemoveValueAtIndex(const qint64& index) { mWindows.erase(mWindows.begin() + index); }
    virtual void AppendValue(const XAXWindowElement& window) { mWindows.push_back(window); }
    virtual void AppendValue(XAXWindowElement&& window) { mWindows.push_back(std::move(window)); }
    const XAXApplicationElement& Application() const { return mApplication; }

private:
    std::vector<XAXWindowElement> mWindows;
    XAXApplicationElement mApplication;
};
